// Loading skeleton files: what the data holds, and errors that name the file, field and reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SkeletonFixture.h"
#include "platform/skeleton/SpineUtils.h"

using namespace engine;
using skeletontest::kFixtureJson;
using skeletontest::kFixtureSource;
using skeletontest::LoadFixture;

TEST(SkeletonData, LoadsBonesSlotsSkinsAndClipsInFileOrder) {
    auto data = LoadFixture();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->name(), "Fixture");
    EXPECT_EQ(SpineUtils::GetBoneNames(*data),
              (std::vector<std::string>{"root", "hip", "arm", "hand", "tip"}));
    // A parent is stored as an index into the bone list, not as a name.
    EXPECT_EQ(data->FindBone("arm")->parent, data->FindBoneIndex("hip"));
    EXPECT_FLOAT_EQ(data->FindBone("hand")->scaleX, 2);

    const SlotData* hat = data->FindSlot("hat");
    ASSERT_TRUE(hat);
    EXPECT_EQ(*hat->attachment, "hat");
    // Colours are written as red, green, blue, alpha in hexadecimal, so the final 80 of FF000080
    // is an alpha of 128.
    EXPECT_EQ(hat->color, Color::FromBytes(255, 0, 0, 128));

    // "default" is not a playable skin; the others keep their order (index 2 is the seasonal one).
    EXPECT_EQ(data->PlayableSkinNames(), (std::vector<std::string>{"Blue", "Red", "Noel"}));
    ASSERT_TRUE(data->defaultSkin());
    EXPECT_EQ(data->defaultSkin()->name, "default");

    // The first clip is the first one written, not the first alphabetically.
    std::vector<std::string> clips;
    // The names are gathered in stored order. Alphabetical order would put "attack" first, so the
    // comparison also shows that the parser keeps the order of the file.
    for (const Animation& a : data->animations()) clips.push_back(a.name);
    EXPECT_EQ(clips, (std::vector<std::string>{"idle", "curves", "attack", "wave"}));

    // Duration: given, or the last key time; events sorted by time.
    EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration, 1);
    EXPECT_FLOAT_EQ(data->FindAnimation("curves")->duration, 3);
    EXPECT_FLOAT_EQ(data->FindAnimation("wave")->duration, 0.625f);
    const auto& events = data->FindAnimation("idle")->events;
    // The size is asserted because the lines below index into the list, and a shorter one would be
    // read out of range.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "start");
    EXPECT_FLOAT_EQ(events[2].time, 0.75f);
}

TEST(SkeletonData, ParentsMayBeListedAfterTheirChildren) {
    auto r = SkeletonData::Parse(
        R"({"bones": [{"name": "hand", "parent": "arm"}, {"name": "arm", "parent": "root"},
                                                {"name": "root"}]})",
        "late.skel.json");
    ASSERT_TRUE(r) << r.error;
    // The order holds bone indices with parents before children, so that a bone's parent is
    // already placed when its turn comes. The file lists hand as 0, arm as 1 and root as 2, hence
    // {2, 1, 0}.
    EXPECT_EQ(r.data->updateOrder(), (std::vector<int>{2, 1, 0}));
    // The file gives no name, so the data takes it from the source, less the ".skel.json" ending.
    EXPECT_EQ(r.data->name(), "late");
}

TEST(SkeletonData, ErrorsNameFileFieldAndReason) {
    // Each case breaks the good skeleton in one place, by swapping a piece of its text, and gives
    // the start of the error expected.
    struct Case {
        std::string find, replace, message;
    };
    const std::string f = std::string(kFixtureSource) + ": ";
    // The messages give the path to the bad field, with list positions counted from 0: bones[3] is
    // the fourth bone. The rows cover wrong names, types and ranges as well as broken rules
    // between fields. Giving root the parent "tip", for example, closes a loop, because tip itself
    // descends from root. The last row holds a number too large for a double, which is reported as
    // invalid JSON.
    const Case cases[] = {
        {R"("parent": "arm")", R"("parent": "hp")", f + R"(bones[3].parent: unknown bone "hp")"},
        {R"({"name": "root"})", R"({"name": "root", "parent": "tip"})",
         f + R"(bones[0].parent: bone "root" is its own ancestor)"},
        {R"({"name": "tip",)", R"({"name": "hip",)", f + R"(bones[4].name: duplicate bone "hip")"},
        {R"({"name": "root"})", R"({"nom": "root"})", f + "bones[0].name: missing"},
        {R"("x": 10, "y": 0, "rotation": 90)", R"("x": "10", "y": 0, "rotation": 90)",
         f + "bones[2].x: expected a number"},
        {R"("pixelsPerUnit": 100)", R"("pixelsPerUnit": 0)", f + "pixelsPerUnit: must be greater than 0"},
        {R"("bone": "hand", "attachment": "sword")", R"("bone": "hnd", "attachment": "sword")",
         f + R"(slots[2].bone: unknown bone "hnd")"},
        {R"("color": "FF000080")", R"("color": "FF00GG80")",
         f + R"(slots[1].color: not a hexadecimal colour: "FF00GG80")"},
        {R"("attachment": "sword", "color")", R"("attachment": "swrod", "color")",
         f + R"(slots[2].attachment: no skin has attachment "swrod" for slot "weapon")"},
        {R"({"body": {"body": {"sprite": "fx/body_blue")", R"({"bdy": {"body": {"sprite": "fx/body_blue")",
         f + R"(skins[1].attachments.bdy: unknown slot "bdy")"},
        {R"("axe":   {"sprite": "fx/axe"})", R"("axe":   {"x": 1})",
         f + "skins[0].attachments.weapon.axe.sprite: missing"},
        {R"({"name": "Red",)", R"({"name": "Blue",)", f + R"(skins[2].name: duplicate skin "Blue")"},
        {R"("x": 10, "y": 0, "curve": "smooth")", R"("x": 10, "y": 0, "curve": "bouncy")",
         f + R"(animations.curves.bones.hip.translate[1].curve: unknown curve "bouncy" (use linear, stepped or smooth))"},
        {R"({"time": 2, "x": 20, "y": 0})", R"({"time": 0.5, "x": 20, "y": 0})",
         f + "animations.curves.bones.hip.translate[2].time: keys must be in time order"},
        {R"("scale": [)", R"("shear": [)",
         f + R"(animations.curves.bones.hip.shear: unknown bone timeline "shear" (use rotate, translate or scale))"},
        {R"({"time": 1, "name": "axe"})", R"({"time": 1, "name": "bow"})",
         f + R"(animations.curves.slots.weapon.attachment[1].name: no skin has attachment "bow" for slot "weapon")"},
        {R"("bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.375)",
         R"("bones": {"leg": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.375)",
         f + R"(animations.attack.bones.leg: unknown bone "leg")"},
        {R"({"time": 0.5, "name": "hit"})", R"({"time": 0.9, "name": "hit"})",
         f + R"(animations.attack.events: event "hit" at 0.900000 s is past the clip's duration)"},
        {R"("name": "Fixture",)", R"("name": "Fixture")", f + "not valid JSON: "},
        {R"("name": "Fixture",)", R"("name": "Fixture", "big": 1e999,)", f + "not valid JSON: "},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so one case's damage cannot cause the next one's
        // error.
        std::string json = kFixtureJson;
        // Only the first match is replaced. A search text that occurs more than once therefore
        // needs enough of its surroundings to reach the intended place, as the long "leg" row
        // does.
        size_t at = json.find(c.find);
        // If the skeleton's text changes and a search text no longer occurs, the test stops here
        // with that text instead of parsing an undamaged file.
        ASSERT_NE(at, std::string::npos) << c.find;
        json.replace(at, c.find.size(), c.replace);
        auto r = SkeletonData::Parse(json, kFixtureSource);
        EXPECT_FALSE(r) << c.message;
        // Only the beginning is compared, so a case may leave out the details that follow, such as
        // the JSON parser's own explanation after "not valid JSON: ".
        EXPECT_EQ(r.error.substr(0, c.message.size()), c.message) << "got: " << r.error;
    }
}

TEST(SkeletonData, LoadFileReadsAFileAndNamesAMissingOne) {
    auto dir = std::filesystem::temp_directory_path() / "gl_skeleton_data_test";
    std::filesystem::create_directories(dir);
    auto path = dir / "Fixture.skel.json";
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before it is read.
    std::ofstream(path) << kFixtureJson;
    auto ok = SkeletonData::LoadFile(path);
    ASSERT_TRUE(ok) << ok.error;
    // Data loaded from a file keeps the full path as its source, not just the file name.
    EXPECT_EQ(ok.data->source(), path.string());

    auto missing = SkeletonData::LoadFile(dir / "Nobody.skel.json");
    EXPECT_FALSE(missing);
    // The rest of the wording is left open; what matters is that the message says which file was
    // wanted.
    EXPECT_NE(missing.error.find("Nobody.skel.json"), std::string::npos) << missing.error;
    std::filesystem::remove_all(dir);
}

// The shipped skeletons are the real contract with the art generator: each one loads, and each
// sprite it names exists as content/art/<sprite>.svg.
TEST(SkeletonData, EveryShippedSkeletonLoadsAndItsSpritesExist) {
    const std::filesystem::path content = GL_CONTENT_DIR;
    int files = 0;
    // Only the folder itself is searched, not its subfolders, so a skeleton placed deeper would
    // not be checked here.
    for (const auto& entry : std::filesystem::directory_iterator(content / "skeletons")) {
        std::string name = entry.path().filename().string();
        if (!name.ends_with(".skel.json")) continue;
        ++files;
        auto r = SkeletonData::LoadFile(entry.path());
        // A file that does not load ends the test at once with its error, since there is no data
        // to look through. Missing sprites are only noted, so one run lists them all for the files
        // it reaches.
        ASSERT_TRUE(r) << r.error;
        // The attachments are grouped by skin and then by slot, and a slot may offer several. All
        // of them are checked, not just those shown at the start.
        for (const SkinData& skin : r.data->skins())
            for (const auto& slot : skin.slots)
                for (const AttachmentData& a : slot)
                    EXPECT_TRUE(std::filesystem::exists(content / "art" / (a.sprite + ".svg")))
                        << name << ": skin " << skin.name << ": no sprite " << a.sprite;
    }
    // With no skeleton files the loop would check nothing and pass, so at least one must have been
    // found.
    EXPECT_GT(files, 0);
}

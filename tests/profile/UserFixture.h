/*
 * Gives each profile test an empty folder of its own, a User whose reports become text lines, and
 * listeners that turn bus events into a second list. SetUp sets the folder override, the log
 * capture and the listeners; TearDown undoes them in the opposite order, because they are reached
 * through static calls and would otherwise leak into the next test. The profile is not started
 * here: a test calls Init(levels) itself, so it can first write a file for Init to find. Saves are
 * counted from captured log lines, and Reset sets the mark from which NewSaves counts.
 */
#pragma once
// A profile over a private data folder, with both chains in identifier order, a recording
// analytics service and settings target, and a record of the bus events the profile raises.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/GridCreator.h"
#include "core/EnumUtil.h"
#include "board/GameEvent.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/User.h"

namespace usertest {

namespace fs = std::filesystem;
using namespace game;

inline GridCreator Chains() {
    GridCreator g;
    // Ten units a chain with consecutive identifiers, so i = 3 gives 1403 and 1453; the tests rely
    // on the resulting 20 heroes.
    for (int32_t i = 0; i < 10; ++i) {
        g.meelesMergeOrder.push_back(static_cast<ItemID>(1400 + i));
        g.rangesMergeOrder.push_back(static_cast<ItemID>(1450 + i));
    }
    return g;
}

// Everything the profile reported, as one text line each: "earn Gold 300 Spin",
// "property total_earn 300".
struct Reports : UserAnalytics, UserSettingsTarget {
    // Both interfaces write to this one list, so a test can also check the order of calls between
    // them.
    std::vector<std::string> lines;
    void earn_virtual_currency(ItemID item, int64_t value, AdLocation location) override {
        lines.push_back("earn " + EnumUtil::ToString(item) + " " + std::to_string(value) + " " +
                        EnumUtil::ToString(location));
    }
    void spend_virtual_currency(ItemID item, int64_t value, AdLocation location) override {
        lines.push_back("spend " + EnumUtil::ToString(item) + " " + std::to_string(value) + " " +
                        EnumUtil::ToString(location));
    }
    void UserProperty(std::string_view name, std::string_view value) override {
        lines.push_back("property " + std::string(name) + " " + std::string(value));
    }
    // The cast drops fractions, so only whole volumes such as 0 and 1 can be told apart.
    void SetMusicVolume(float v) override { lines.push_back("music " + std::to_string(static_cast<int>(v))); }
    void SetSoundVolume(float v) override { lines.push_back("sound " + std::to_string(static_cast<int>(v))); }
    void InitVibration() override { lines.push_back("vibration"); }
};

class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        // The process id and test name keep tests that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("gl_user_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::DataFolder::SetOverride(dir_);
        log_ = std::make_unique<engine::Log::Capture>();
        // Set before Init, which adds the ones a profile lacks. Gold is 1000 here and 512 in a new
        // profile, so a test can tell which one won.
        user.defaultItems = {{ItemID::Music, 1}, {ItemID::Sound, 1}, {ItemID::Gold, 1000}};
        user.SetAnalytics(&reports);
        user.SetSettingsTarget(&reports);
        Listen();
    }
    void TearDown() override {
        // The listeners hold this, so they must be gone before the fixture is destroyed.
        GameEvent::ClearDelegates();
        log_.reset();
        engine::DataFolder::SetOverride({});
        fs::remove_all(dir_);
        engine::Log::SetStderr(true);
    }

    void Listen() {
        GameEvent::OnItemChanged.AddListener(this, "t", [this](ItemID id, int v) {
            events.push_back("OnItemChanged " + EnumUtil::ToString(id) + " " + std::to_string(v));
        });
        // The listener keeps only the pointer to the name, which is enough because the callers
        // pass string literals.
        auto id = [this](const char* name) {
            return
                [this, name](ItemID i) { events.push_back(std::string(name) + " " + EnumUtil::ToString(i)); };
        };
        GameEvent::OnUpLevelHero.AddListener(this, "t", id("OnUpLevelHero"));
        GameEvent::OnUnlockHero.AddListener(this, "t", id("OnUnlockHero"));
        GameEvent::OnChangeUsingHero.AddListener(this, "t", id("OnChangeUsingHero"));
        GameEvent::OnUpStarHero.AddListener(this, "t", id("OnUpStarHero"));
        GameEvent::OnchangeUsingSkill.AddListener(this, "t", id("OnchangeUsingSkill"));
        GameEvent::OnCollectionNotice.AddListener(this, "t",
                                                  [this] { events.push_back("OnCollectionNotice"); });
        GameEvent::OnDoiHinhChanged.AddListener(this, "t", [this] { events.push_back("OnDoiHinhChanged"); });
    }

    // Number of profile saves logged so far.
    int Saves() const {
        int n = 0;
        // Depends on the wording of the log line: it must start with "Saving " and name
        // UserDataPath, so saves of other records do not count.
        for (const auto& l : log_->lines())
            if (l.text.rfind("Saving ", 0) == 0 && l.text.find("UserDataPath") != std::string::npos) ++n;
        return n;
    }
    // The record in the profile file now.
    std::optional<UserData> Stored() const {
        return DataPersistent::ReadDataExist<UserData>(User::UserDataPath, true);
    }
    // Forgets what was recorded so far.
    void Reset() {
        events.clear();
        reports.lines.clear();
        // Moves the mark only; the captured log keeps its older lines, and Contains can still find
        // them.
        savesBefore_ = Saves();
    }
    int NewSaves() const { return Saves() - savesBefore_; }

    fs::path file() const { return dir_ / "UserDataPath"; }

    GridCreator levels = Chains();
    User user;
    Reports reports;
    std::vector<std::string> events;
    fs::path dir_;
    std::unique_ptr<engine::Log::Capture> log_;
    int savesBefore_ = 0;
};

}  // namespace usertest

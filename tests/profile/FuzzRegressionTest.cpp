// Inputs that once crashed, hung or over-allocated the save-file reader (fuzz/ finds them): each
// must read as a record or fail with a message, and a record that reads must write back to a
// stream that reads to the same record. The sanitizer build checks memory on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "profile/RecordFiles.h"
#include "profile/nrbf/NrbfReader.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// What each input must give: part of the error, or "" for a record. Every file in the folder
// needs its line here, so a new input states what it should do.
const std::map<std::string, std::string> kExpected = {
    // A class name nesting generic arguments 6000 deep: naming it took a minute.
    {"nested-type-name", "the root is a A<A<A<A<A<A<A<A<A<...>>>>>>>>>, which is none of the game's records"},
    // 228 bytes of null runs held 64 MB of values.
    {"null-runs-64mb", "more than 262144 values"},
};

std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzRegressions, EveryInputReadsOrFailsCleanly) {
    fs::path dir = fs::path(GL_TESTS_DIR) / "profile" / "fuzz_regressions";
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename() != "README.md") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files.size(), kExpected.size());

    for (const fs::path& file : files) {
        std::string name = file.filename().string();
        auto expected = kExpected.find(name);
        ASSERT_NE(expected, kExpected.end()) << name << " has no expected outcome in kExpected";
        std::vector<uint8_t> bytes = ReadFile(file);

        nrbf::ReadResult read = nrbf::Read(bytes);
        EXPECT_NE(read.ok(), !read.error.empty()) << name;

        DecodedAny any = DecodeAnyRecord(bytes);
        if (expected->second.empty()) {
            ASSERT_TRUE(any.ok()) << name << ": " << any.error;
        } else {
            EXPECT_FALSE(any.ok()) << name;
            EXPECT_NE(any.error.find(expected->second), std::string::npos) << name << ": " << any.error;
        }

        for (std::string_view record : RecordFiles::all) {
            DecodedAny d = DecodeRecordFile(record, bytes);
            bool belongs = any.ok() && RecordFiles::all[any.value->index()] == record;
            EXPECT_EQ(d.ok(), belongs) << name << " as " << record << ": " << d.error;
            EXPECT_NE(d.ok(), !d.error.empty()) << name << " as " << record;
        }

        if (any.ok()) {
            std::vector<uint8_t> written = EncodeAnyRecord(*any.value);
            DecodedAny again = DecodeAnyRecord(written);
            ASSERT_TRUE(again.ok()) << name << ": " << again.error;
            EXPECT_EQ(EncodeAnyRecord(*again.value), written) << name;
        }
    }
}

}  // namespace
}  // namespace game

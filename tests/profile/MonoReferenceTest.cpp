// Checks the record files against the .NET runtime's own BinaryFormatter (Debian's mono): files we
// write are read by it with the same values, and files it writes are read by us with the same
// values. The C# side (mono/GridLegionRef.cs) is compiled with mcs into the build tree.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "Samples.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "profile/CollectionManager.h"
#include "profile/DataPersistent.h"
#include "profile/ShopManager.h"
#include "profile/SpinTalentManager.h"
#include "profile/TimeSchedule.h"

namespace game {
namespace {

namespace fs = std::filesystem;

struct ShellRun {
    int status = -1;
    std::string out;
};

ShellRun Shell(const std::string& command) {
    ShellRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::vector<uint8_t> ReadRecordBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Our JSON without its field order, to compare with the runtime's output value by value.
nlohmann::json Plain(const nlohmann::ordered_json& j) {
    return nlohmann::json::parse(j.dump());
}

class MonoReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (Shell("command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1").status != 0) {
            skip_ = "mcs or mono is not installed (scripts/install-deps.sh test installs them)";
            return;
        }
        fs::path source = fs::path(GL_TESTS_DIR) / "profile" / "mono" / "GridLegionRef.cs";
        fs::path dir = fs::path(GL_BINARY_DIR) / "profile_mono";
        fs::create_directories(dir);
        exe_ = dir / "GridLegion.exe";  // the file name gives the assembly its name
        std::error_code ec;
        if (fs::exists(exe_) && fs::last_write_time(exe_, ec) >= fs::last_write_time(source, ec)) return;
        // Test processes may run side by side: build under a private name, then move it in place.
        fs::path tmp = dir / ("build-" + std::to_string(getpid()));
        fs::create_directories(tmp);
        ShellRun built =
            Shell("mcs -nologo -out:" + Quote(tmp / "GridLegion.exe") + " " + Quote(source) + " 2>&1");
        if (built.status != 0) {
            buildError_ = "mcs failed:\n" + built.out;
            return;
        }
        fs::rename(tmp / "GridLegion.exe", exe_);
        fs::remove_all(tmp);
    }

    void SetUp() override {
        if (!skip_.empty()) {
            // ./test.sh installs mono, so there a missing runtime is a broken set-up, not a skip.
            if (std::getenv("GL_REQUIRE_TOOLS") != nullptr) FAIL() << skip_ << " (GL_REQUIRE_TOOLS is set)";
            GTEST_SKIP() << skip_;
        }
        ASSERT_TRUE(buildError_.empty()) << buildError_;
        work_ = fs::temp_directory_path() / ("gl_mono_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override {
        if (!work_.empty()) fs::remove_all(work_);
    }

    // What BinaryFormatter reads from the file, as JSON.
    static nlohmann::json MonoDump(const fs::path& file) {
        ShellRun r = Shell("mono " + Quote(exe_) + " dump " + Quote(file) + " 2>&1");
        EXPECT_EQ(r.status, 0) << file << ":\n" << r.out;
        if (r.status != 0) return nullptr;
        return nlohmann::json::parse(r.out);
    }

    static inline std::string skip_;
    static inline std::string buildError_;
    static inline fs::path exe_;
    fs::path work_;
};

TEST_F(MonoReference, BinaryFormatterReadsOurFiles) {
    int n = 0;
    for (const AnyRecord& record : test::AllSamples()) {
        fs::path file = work_ / ("record" + std::to_string(n++));
        WriteFile(file, EncodeAnyRecord(record));
        EXPECT_EQ(MonoDump(file), Plain(AnyRecordJson(record))) << file;
    }
}

TEST_F(MonoReference, WeReadBinaryFormatterFiles) {
    ShellRun r = Shell("mono " + Quote(exe_) + " write " + Quote(work_) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(work_)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 7u);
    for (const fs::path& file : files) {
        std::vector<uint8_t> bytes = ReadRecordBytes(file);
        nlohmann::json expected = MonoDump(file);

        // Each file decodes as the record its name says ("UserDataPath.fresh" holds a UserData).
        std::string name = file.filename().string();
        DecodedAny ours = DecodeRecordFile(name.substr(0, name.find('.')), bytes);
        ASSERT_TRUE(ours.ok()) << name << ": " << ours.error;
        EXPECT_EQ(Plain(AnyRecordJson(*ours.value)), expected) << name;

        // Written again by us, the runtime reads the same values.
        fs::path again = work_ / (name + ".again");
        WriteFile(again, EncodeAnyRecord(*ours.value));
        EXPECT_EQ(MonoDump(again), expected) << name;
    }
}

// The files as the game itself writes them, through its managers and the atomic save path.
TEST_F(MonoReference, BinaryFormatterReadsTheFilesTheGameWrites) {
    engine::Log::SetStderr(false);
    engine::DataFolder::SetOverride(work_);
    TimeSchedule schedules;
    schedules.SetClock([] { return std::chrono::system_clock::from_time_t(1781085600); });
    schedules.Init();
    schedules.GetScheduleTask(ScheduleID::AdsWatchDelay)->Start();
    schedules.OnAppPaused(true);
    ShopManager shop;
    shop.Init();
    shop.SetAdsWatchToday(2);
    CollectionManager collections;
    collections.Init();
    collections.SetClaimedCollection(ItemID::Danh_Xa_4);
    SpinTalentManager talents;
    talents.Init();
    talents.SetSpinFree(true);
    engine::DataFolder::SetOverride({});
    engine::Log::SetStderr(true);

    for (std::string_view name : {TimeSchedule::Path, ShopManager::Path, CollectionManager::Path, SpinTalentManager::Path}) {
        fs::path file = work_ / name;
        ASSERT_TRUE(fs::exists(file)) << name;
        DecodedAny ours = DecodeRecordFile(name, ReadRecordBytes(file));
        ASSERT_TRUE(ours.ok()) << name << ": " << ours.error;
        EXPECT_EQ(MonoDump(file), Plain(AnyRecordJson(*ours.value))) << name;
    }
    DecodedAny tasks = DecodeRecordFile(TimeSchedule::Path, ReadRecordBytes(work_ / TimeSchedule::Path));
    ASSERT_TRUE(tasks.ok());
    EXPECT_EQ(std::get<ScheduleTaskList>(*tasks.value), schedules.scheduleTasks);
}

}  // namespace
}  // namespace game

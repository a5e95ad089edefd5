// A kill at any moment costs at most what was not saved yet. The bot plays in a child process on
// one data folder, and the child is killed (SIGKILL, nothing runs after it) again and again: some
// kills at a random moment, some the moment a save has begun writing its temporary file. After
// every kill each record file that is there loads and needs no repair, and the level read from
// the player's record never goes back. A temporary file a kill leaves behind is removed by the
// next start: after a last, normal run none is left.
//
// The default run is a handful of kills; the soak of 200 is disabled and runs with
//     test_app --gtest_also_run_disabled_tests --gtest_filter='KillSafety.DISABLED_*'

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "profile/RecordFiles.h"
#include "profile/SaveTool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

std::string Text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary files of unfinished saves in a folder and below it (the store keeps its own).
std::set<std::string> Temporaries(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
        if (engine::Files::IsTemporaryName(e.path().filename().string()))
            names.insert(e.path().lexically_relative(dir).string());
    }
    return names;
}

// The level the player's record holds, if the file is there (a failure to read is a test failure).
std::optional<int> StoredLevel(const fs::path& dir) {
    fs::path file = dir / std::string(game::RecordFiles::UserDataPath);
    if (!fs::exists(file)) return std::nullopt;
    std::string bytes = Text(file);
    game::DecodedAny record = game::DecodeRecordFile(
        game::RecordFiles::UserDataPath,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!record.ok()) {
        ADD_FAILURE() << "UserDataPath does not read: " << record.error;
        return std::nullopt;
    }
    const auto* user = std::get_if<game::UserData>(&*record.value);
    if (!user) {
        ADD_FAILURE() << "UserDataPath holds another record";
        return std::nullopt;
    }
    auto level = user->items.find(game::ItemID::PlayingLevel);
    return level == user->items.end() ? 0 : level->second;
}

// The game in a child process, its output in files of the run's folder.
pid_t Start(const fs::path& work, int run, const std::vector<std::string>& args) {
    std::vector<std::string> argv{std::string(GL_BINARY_DIR) + "/gridlegion"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::string out = (work / ("out-" + std::to_string(run) + ".txt")).string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0].c_str(), &files, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return rc == 0 ? pid : -1;
}

// Waits until the moment of the kill: `delay` has passed, and then, when `atSave`, until a save
// creates its temporary file in `data` (or `delay` has passed once more). False when the child
// ended by itself first.
bool WaitForMoment(pid_t pid, const fs::path& data, Ms delay, bool atSave) {
    int watch = atSave ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
    if (watch >= 0 && inotify_add_watch(watch, data.c_str(), IN_CREATE) < 0) {
        close(watch);
        watch = -1;
    }
    // The store's folders, once a first run has made them.
    for (const fs::path& sub : {data / "store", data / "store" / "pending"})
        if (watch >= 0 && fs::is_directory(sub)) inotify_add_watch(watch, sub.c_str(), IN_CREATE);
    bool armed = false;
    Clock::time_point start = Clock::now();
    bool alive = true;
    while (alive) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            alive = false;
            break;
        }
        Clock::duration waited = Clock::now() - start;
        if (!armed && waited >= delay) {
            if (watch < 0) break;
            armed = true;
            char drain[4096];
            while (read(watch, drain, sizeof drain) > 0) {
            }
        }
        if (armed && waited >= 2 * delay) break;
        if (!armed) {
            usleep(2000);
            continue;
        }
        pollfd p{watch, POLLIN, 0};
        if (poll(&p, 1, 2) <= 0) continue;
        alignas(inotify_event) char buf[4096];
        ssize_t n = read(watch, buf, sizeof buf);
        bool save = false;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if (e->len && engine::Files::IsTemporaryName(e->name)) save = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        if (save) break;
    }
    if (watch >= 0) close(watch);
    return alive;
}

class KillSafety : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = fs::temp_directory_path() / ("gl-kill-" + std::to_string(getpid()));
        fs::remove_all(work_);
        data_ = work_ / "data";
        fs::create_directories(data_);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(work_);
    }

    // Every record file that is there loads and needs no repair.
    void ExpectRecordsLoad(const std::string& when) {
        std::ostringstream out, err;
        EXPECT_EQ(game::SaveCheck(data_, out, err), 0) << when << ":\n" << out.str() << err.str();
    }

    // Kills the bot `kills` times at moments drawn from `seed`, every other kill at a save.
    void KillRepeatedly(int kills, uint32_t seed, Ms shortest, Ms longest) {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> delay(static_cast<int>(shortest.count()),
                                                 static_cast<int>(longest.count()));
        for (int run = 0; run < kills && !HasFailure(); ++run) {
            pid_t pid = Start(work_, run,
                              {"--headless", "--autoplay", "--levels", "100000", "--seed", std::to_string(run + 1),
                               "--data-dir", data_.string()});
            ASSERT_GT(pid, 0) << "cannot start the game";
            bool atSave = run % 2 == 1;
            std::string when = "after kill " + std::to_string(run + 1) + (atSave ? " (at a save)" : "");
            // An ended child is reaped already: its id may not be killed any more.
            ASSERT_TRUE(WaitForMoment(pid, data_, Ms(delay(rng)), atSave))
                << "the game ended by itself before kill " << run + 1 << ":\n"
                << Text(work_ / ("out-" + std::to_string(run) + ".txt"));
            kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << when;
            ExpectRecordsLoad(when);
            std::optional<int> level = StoredLevel(data_);
            if (level) {
                EXPECT_GE(*level, best_) << when << ": the level went back";
                if (*level > best_) ++advances_;
                best_ = std::max(best_, *level);
            }
            if (!Temporaries(data_).empty()) ++killsLeavingTemporaries_;
        }
    }

    // A normal start and exit: it removes what the kills left, and loses nothing.
    void Restart() {
        std::set<std::string> left = Temporaries(data_);
        pid_t pid = Start(work_, -1, {"--headless", "--frames", "2", "--data-dir", data_.string()});
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Text(work_ / "out--1.txt");
        EXPECT_TRUE(Temporaries(data_).empty()) << "left after a restart: " << *Temporaries(data_).begin();
        if (!left.empty()) {
            EXPECT_NE(Text(work_ / "out--1.txt").find("unfinished temporary file"), std::string::npos)
                << "the restart did not say it removed " << left.size() << " temporary files";
        }
        ExpectRecordsLoad("after the restart");
        EXPECT_GE(StoredLevel(data_).value_or(0), best_) << "the restart lost the level";
    }

    fs::path work_, data_;
    int best_ = 0;
    int killsLeavingTemporaries_ = 0;
    int advances_ = 0;
};

TEST_F(KillSafety, AKilledGameLeavesLoadableRecordsAndTheNextStartCleansUp) {
    KillRepeatedly(4, 7, Ms(300), Ms(1500));
    Restart();
}

// Kills up to ten seconds into a run, so that levels end between them: about half an hour under
// the sanitizers.
TEST_F(KillSafety, DISABLED_TwoHundredKills) {
    KillRepeatedly(200, 11, Ms(200), Ms(10000));
    Restart();
    // The kills reached the game's saves, and the game got on between them.
    EXPECT_GT(killsLeavingTemporaries_, 0);
    EXPECT_GT(best_, 0);
    std::cout << "level reached " << best_ << ", kills that left a temporary file " << killsLeavingTemporaries_
              << " of 200, level advanced between kills " << advances_ << " times\n";
}

}  // namespace

#pragma once
// Makes the game meet a file it may not open. Tests run as root here, and root opens anything, so
// for root the read runs with the effective user switched to "nobody"; otherwise the mode alone
// denies it.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace testutil {

// Takes every permission from file, runs read() while opening it fails with "Permission denied",
// then gives the permissions back. False (read not run) when the denial cannot be arranged, as
// for root without the right to switch users.
inline bool WithReadDenied(const std::filesystem::path& file, const std::function<void()>& read) {
    namespace fs = std::filesystem;
    fs::permissions(file, fs::perms::none);
    const bool root = ::geteuid() == 0;
    bool denied = false;
    if (!root || ::seteuid(65534) == 0) {
        int fd = ::open(file.c_str(), O_RDONLY);
        denied = fd < 0 && errno == EACCES;
        if (fd >= 0) ::close(fd);
        if (denied) read();
        if (root && ::seteuid(0) != 0) std::abort();
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    return denied;
}

}  // namespace testutil

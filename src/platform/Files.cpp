/*
 * Reads, replaces and sets aside files through POSIX calls. WriteAtomic() fills a locked temporary
 * file beside the target and renames it into place, so a reader finds either the old content or
 * the new. RemoveStaleTemporaries() relies on the same name pattern and the same lock to tell
 * leftovers from writes still in progress. The helpers keep no state between calls, and failures
 * come back as values or messages.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

namespace {
// Reads errno, so it has to run before any further system call can change it. That is why the
// error paths of WriteAtomic() build their result before they close and unlink.
std::string Reason(const fs::path& path, const char* what) {
    std::string r = path.string();
    r += ": ";
    r += what;
    r += " (";
    r += std::strerror(errno);
    r += ")";
    return r;
}
}  // namespace

std::string Files::UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    // Year first and fixed width, so names that end in this stamp sort by time, and there are no
    // colons in it.
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

FileResult Files::WriteAtomic(const fs::path& path, std::string_view bytes, bool ownerOnly) {
    fs::path dir = path.parent_path();
    // A bare file name has no parent path; "." stands for the current folder in both the template
    // and the later folder sync.
    if (dir.empty()) dir = ".";
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp-XXXXXX";
    // The temporary file sits in the target's own folder because rename() cannot cross file
    // systems.
    std::string tmpl = (dir / name).string();
    // mkstemp writes the chosen letters into tmpl itself, so from here on tmpl holds the real
    // name.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return {false, Reason(path, "cannot create a temporary file")};
    // Held until close, so a start-up clean-up of another run never takes a file still being written.
    ::flock(fd, LOCK_EX);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            FileResult r{false, Reason(path, "write failed")};
            ::close(fd);
            ::unlink(tmpl.c_str());
            return r;
        }
        // write() may accept fewer bytes than asked, so the loop goes on from where it stopped.
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a power loss could leave the final
    // name on an incomplete file.
    if (::fsync(fd) != 0) {
        FileResult r{false, Reason(path, "fsync failed")};
        ::close(fd);
        ::unlink(tmpl.c_str());
        return r;
    }
    // mkstemp makes the file 0600; player files are ordinary user files, secrets stay the owner's.
    if (!ownerOnly) ::fchmod(fd, 0644);
    // Renamed while still open and locked; the bytes are already on disk, so closing cannot lose them.
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        FileResult r{false, Reason(path, "rename failed")};
        ::close(fd);
        ::unlink(tmpl.c_str());
        return r;
    }
    ::close(fd);
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    // The new file is already in place, so failing to open the folder does not turn the result
    // into an error.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {true, {}};
}

std::optional<std::string> Files::ReadAll(const fs::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = Reason(path, "cannot open");
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) {
        if (error) *error = Reason(path, "read failed");
        return std::nullopt;
    }
    return out.str();
}

std::string Files::CannotOpen(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    // Tested before ec, because status() can report a missing file through ec as well, and that
    // case must give an empty answer.
    if (status.type() == fs::file_type::not_found) return {};
    if (ec) return ec.message();
    if (fs::is_directory(status)) return "it is a folder, not a file";
    // Checked before open(), which would block on a named pipe that has no writer.
    if (!fs::is_regular_file(status)) return "it is not a regular file";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return {};
}

bool Files::IsTemporaryName(std::string_view name) {
    // ".<name>.tmp-" and mkstemp's six letters or digits.
    constexpr std::string_view kMark = ".tmp-";
    constexpr size_t kRandom = 6;
    if (name.size() < 1 + 1 + kMark.size() + kRandom || name[0] != '.') return false;
    // Measured from the end, so the name in front may contain dots or even the mark: in
    // ".save.tmp-a1B2c3", 16 characters long, the mark is expected at 16 - 6 - 5 = 5.
    size_t mark = name.size() - kRandom - kMark.size();
    if (name.substr(mark, kMark.size()) != kMark) return false;
    for (char c : name.substr(name.size() - kRandom)) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

int Files::RemoveStaleTemporaries(const fs::path& folder) {
    int removed = 0;
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an empty range, and the result is 0.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        // is_regular_file() looks through symbolic links, so links have to be ruled out
        // separately.
        if (!IsTemporaryName(name) || !entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // A write in progress holds the lock; a dead one's lock went with its process.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(entry.path().c_str()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

std::optional<fs::path> Files::MoveAside(const fs::path& path) {
    std::string base = path.string();
    base += ".corrupt-";
    base += UtcStamp();
    fs::path target = base;
    std::error_code ec;
    // rename() replaces an existing target, so a free name is looked for first: a second move
    // within the same second gets "-1".
    for (int i = 1; fs::exists(target, ec) && i < 1000; ++i) target = base + "-" + std::to_string(i);
    if (::rename(path.c_str(), target.c_str()) != 0) return std::nullopt;
    return target;
}

}  // namespace engine

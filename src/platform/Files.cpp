#include "platform/Files.h"

#include <fcntl.h>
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
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

FileResult Files::WriteAtomic(const fs::path& path, std::string_view bytes) {
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp-XXXXXX";
    std::string tmpl = (dir / name).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return {false, Reason(path, "cannot create a temporary file")};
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
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        FileResult r{false, Reason(path, "fsync failed")};
        ::close(fd);
        ::unlink(tmpl.c_str());
        return r;
    }
    // mkstemp makes the file 0600; player files are ordinary user files.
    ::fchmod(fd, 0644);
    if (::close(fd) != 0) {
        FileResult r{false, Reason(path, "close failed")};
        ::unlink(tmpl.c_str());
        return r;
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        FileResult r{false, Reason(path, "rename failed")};
        ::unlink(tmpl.c_str());
        return r;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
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

std::optional<fs::path> Files::MoveAside(const fs::path& path) {
    std::string base = path.string();
    base += ".corrupt-";
    base += UtcStamp();
    fs::path target = base;
    std::error_code ec;
    for (int i = 1; fs::exists(target, ec) && i < 1000; ++i) target = base + "-" + std::to_string(i);
    if (::rename(path.c_str(), target.c_str()) != 0) return std::nullopt;
    return target;
}

}  // namespace engine

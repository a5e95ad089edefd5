#include "platform/DataFolder.h"

#include <cstdlib>
#include <system_error>

#include "platform/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct State {
    fs::path override;
    fs::path resolved;
    bool ready = false;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

fs::path DataFolder::Resolve() {
    if (!S().override.empty()) return S().override;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "grid-legion";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "grid-legion";
    }
    return fs::path(".") / "grid-legion";
}

void DataFolder::SetOverride(const fs::path& folder) {
    S().override = folder;
    S().ready = false;
}

const fs::path& DataFolder::Path() {
    State& s = S();
    if (!s.ready) {
        s.resolved = Resolve();
        s.ready = true;
        std::error_code ec;
        fs::create_directories(s.resolved, ec);
        if (ec) Log::Error("Data folder ", s.resolved.string(), " cannot be created: ", ec.message());
    }
    return s.resolved;
}

}  // namespace engine

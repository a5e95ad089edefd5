#pragma once
// The `gridlegion save` commands, usable without starting the game:
//   save dump FILE   prints the record in FILE (any of the five record files) as JSON
//   save check DIR   says, for each of the five record files in DIR, whether it is readable and why
//                    not, and which of its values are out of range (the game repairs them on load)
// Both return the exit code: 0 all fine, 1 a file is unreadable or out of range, 2 a usage error.

#include <filesystem>
#include <iosfwd>

namespace game {

int SaveDump(const std::filesystem::path& file, std::ostream& out, std::ostream& err);
int SaveCheck(const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace game

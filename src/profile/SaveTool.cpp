/*
 * Reads stored records outside the game and reports on them as text, with findings on `out`,
 * refusals on `err` and the result as an exit code. Both commands take the same path: the bytes
 * come through Load, Span hands them to a decoder, and the decoded record is printed or measured
 * against the game's ranges. Repairs touch only the decoded copy in memory; no file is written
 * here.
 */
#include "profile/SaveTool.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <system_error>

#include "platform/Files.h"
#include "profile/DataPersistent.h"
#include "profile/RecordRepair.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// The file's bytes, or the reason they cannot be had.
std::optional<std::string> Load(const fs::path& file, std::string& problem) {
    std::error_code ec;
    uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        problem = ec.message();
        return std::nullopt;
    }
    // Measured before reading, so an oversized file is refused without being brought into memory.
    // A file of exactly kMaxFileBytes still passes.
    if (size > DataPersistent::kMaxFileBytes) {
        problem = "the file has " + std::to_string(size) + " bytes, more than a record file can have";
        return std::nullopt;
    }
    return engine::Files::ReadAll(file, &problem);
}

// A view into s, not a copy: the string has to outlive every use of the span.
std::span<const uint8_t> Span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

int SaveDump(const fs::path& file, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // A folder also exists, so this test comes before the one for a missing file; otherwise a
    // folder would go on to Load. It counts as a usage error (2), a missing file as a failure (1).
    if (fs::is_directory(file, ec)) {
        err << "gridlegion save dump: " << file.string() << " is a folder; give one record file "
            << "(or use `gridlegion save check " << file.string() << "`)\n";
        return 2;
    }
    if (!fs::exists(file, ec)) {
        err << "gridlegion save dump: " << file.string() << ": no such file\n";
        return 1;
    }
    std::string problem;
    std::optional<std::string> bytes = Load(file, problem);
    if (!bytes) {
        err << "gridlegion save dump: " << file.string() << ": " << problem << "\n";
        return 1;
    }
    DecodedAny record = DecodeAnyRecord(Span(*bytes));
    if (!record.ok()) {
        err << "gridlegion save dump: " << file.string() << ": " << record.error << "\n";
        return 1;
    }
    // With `replace`, bytes in a stored text that are not valid UTF-8 print as the replacement
    // character; the default handler would throw and end the dump.
    out << AnyRecordJson(*record.value).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << "\n";
    return 0;
}

int SaveCheck(const fs::path& dir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        err << "gridlegion save check: " << dir.string() << " is not a folder; give the data folder\n";
        return 2;
    }
    // Goes from 0 to 1 at the first bad file and never back. A missing file leaves it alone, so an
    // empty folder gives 0.
    int code = 0;
    for (std::string_view name : RecordFiles::all) {
        fs::path file = dir / name;
        out << name << ": ";
        if (std::string cannotOpen = engine::Files::CannotOpen(file); !cannotOpen.empty()) {
            out << "cannot be opened: " << cannotOpen
                << " (not damaged: the game leaves it as it is and keeps this record in memory only)\n";
            code = 1;
            continue;
        }
        if (!fs::exists(file, ec)) {
            // Nothing in the game writes the talent-spin file yet, so it is missing in every folder.
            if (name == RecordFiles::SpinTalentManagerPath)
                out << "missing (normal: nothing in the game writes this file yet)\n";
            else
                out << "missing (the game starts a new record)\n";
            continue;
        }
        std::string problem;
        std::optional<std::string> bytes = Load(file, problem);
        DecodedAny record;
        // When Load fails, problem keeps its reason; after a decode it takes the decoder's
        // instead.
        if (bytes) {
            record = DecodeRecordFile(name, Span(*bytes));
            problem = record.error;
        }
        if (record.ok()) {
            std::string type = std::visit(
                [](const auto& r) { return RecordTypeName<std::remove_cvref_t<decltype(r)>>(); }, *record.value);
            // Readable is not enough: values the game would have to repair are worth knowing.
            RepairLog repairs = RepairAnyRecord(*record.value);
            if (repairs.empty()) {
                out << "readable (" << type << ")\n";
            } else {
                // The count covers every repair, while Lines keeps the first 32 and adds one for
                // the rest: 40 repairs print 33 lines.
                out << "out of range (" << type << "): " << repairs.count()
                    << (repairs.count() == 1 ? " value needs" : " values need") << " a repair, which the game makes on load\n";
                for (const std::string& line : repairs.Lines()) out << "  " << line << "\n";
                code = 1;
            }
        } else {
            out << "unreadable: " << problem << "\n";
            code = 1;
        }
    }
    // Files set aside earlier are worth knowing about.
    std::vector<std::string> aside;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        for (std::string_view name : RecordFiles::all) {
            // rfind from position 0 can match only at the start, so this is a prefix test.
            if (n.rfind(std::string(name) + ".corrupt-", 0) == 0) aside.push_back(n);
        }
    }
    // Directory order is unspecified; sorting makes the report repeatable.
    std::sort(aside.begin(), aside.end());
    for (const auto& n : aside) out << n << ": kept aside from an earlier damaged file\n";
    return code;
}

}  // namespace game

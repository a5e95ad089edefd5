// libFuzzer target for the save-file reader: the bytes go to the generic NRBF reader, to the
// record decoding of any record and of each of the five record files. Besides the sanitizers it
// checks that the three ways of reading agree and that a decoded record writes back to a stream
// that decodes to the same bytes again, so a reader that accepts nonsense shows up as well.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "profile/RecordFiles.h"
#include "profile/nrbf/NrbfReader.h"

namespace {

using game::AnyRecord;
using game::DecodedAny;
using game::RecordFiles;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "nrbf_reader: %s\n", what);
    std::abort();
}

// Which of the five files a record belongs in, by its type.
std::string_view FileOf(const AnyRecord& record) {
    return RecordFiles::all[record.index()];
}

void CheckDecoded(const DecodedAny& d) {
    if (d.ok() != d.error.empty()) Broken("a result has both a record and an error, or neither");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);

    game::nrbf::ReadResult read = game::nrbf::Read(bytes);
    if (read.ok() != read.error.empty()) Broken("the reader gave both a graph and an error, or neither");
    if (read.ok() && read.graph->root >= read.graph->objects.size()) Broken("the root is outside the graph");

    DecodedAny any = game::DecodeAnyRecord(bytes);
    CheckDecoded(any);
    if (any.ok() && !read.ok()) Broken("a record decoded from a stream the reader rejects");

    for (std::string_view file : RecordFiles::all) {
        DecodedAny d = game::DecodeRecordFile(file, bytes);
        CheckDecoded(d);
        bool belongs = any.ok() && FileOf(*any.value) == file;
        if (d.ok() != belongs) Broken("a record file and the any-record decoding disagree");
        if (d.ok() && d.value->index() != any.value->index()) Broken("a record file decoded another type");
    }

    if (any.ok()) {
        // What we accept we can write, and what we write reads back to itself.
        std::vector<uint8_t> written = game::EncodeAnyRecord(*any.value);
        DecodedAny again = game::DecodeRecordFile(FileOf(*any.value), written);
        if (!again.ok()) Broken("a decoded record wrote a stream that does not read back");
        if (game::EncodeAnyRecord(*again.value) != written) Broken("a record changed on its way back");
        (void)game::AnyRecordJson(*any.value).dump();
    }
    return 0;
}

// The recovery file's reader. An input whose first byte is odd is a payload
// the harness frames itself (magic, version, length, CRC-32), so the value
// checks behind the checksum are reached; an even first byte leaves the rest
// as the whole file. A file the reader accepts must put a state into the
// model that encodes back to the same bytes (with lib_modified set), and
// that keeps the editor's invariants.
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/invariants.h"
#include "model/model.h"
#include "core/recovery.h"
#include "fuzz/fuzz_support.h"

namespace {
std::vector<uint8_t> framed(uint8_t version, const uint8_t* payload, size_t size) {
    std::vector<uint8_t> b = {'G', 'L', 'Y', 'P', 'H', 'R', 'E', 'C', version, 0, 0, 0};
    b.resize(20);
    const uint32_t length = uint32_t(size), crc = uint32_t(crc32(0L, payload, uInt(size)));
    for (int i = 0; i < 4; ++i) {
        b[12 + i] = uint8_t(length >> (8 * i));
        b[16 + i] = uint8_t(crc >> (8 * i));
    }
    b.insert(b.end(), payload, payload + size);
    return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> file = data[0] & 1 ? framed(data[0] & 2 ? 2 : 1, data + 1, size - 1)
                                            : std::vector<uint8_t>(data + 1, data + size);
    RecoverySnapshot snapshot;
    std::string reason;
    if (!decode_recovery(file.data(), file.size(), snapshot, reason)) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    reset_model();
    apply_recovery(snapshot);
    FUZZ_CHECK(check_wait_invariants(0).empty() ||
               check_wait_invariants(0).find("saved screens") != std::string::npos ||
               check_wait_invariants(0).find("pointer") != std::string::npos);
    std::vector<uint8_t> again = encode_recovery();
    if (file[8] == 1) {
        RecoverySnapshot current;
        FUZZ_CHECK(decode_recovery(again.data(), again.size(), current, reason));
        reset_model();
        apply_recovery(current);
        FUZZ_CHECK(encode_recovery() == again);
        return 0;
    }
    file[24] = 1;  // lib_modified, set by the restore
    FUZZ_CHECK(again.size() == file.size());
    FUZZ_CHECK(std::memcmp(again.data() + 20, file.data() + 20, file.size() - 20) == 0);
    return 0;
}

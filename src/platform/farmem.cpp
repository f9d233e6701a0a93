/*
 * Hands out malloc blocks and counts those not yet freed; a one-shot switch fails the next
 * request.
 */
#include "platform/farmem.h"

#include <cstdlib>

namespace {
bool fail_next = false;
long outstanding = 0;
}  // namespace

uint8_t* far_alloc(long bytes) {
    if (fail_next) {
        fail_next = false;
        return nullptr;
    }
    if (bytes < 0) return nullptr;
    // malloc(0) may return null, which would look like a failure.
    auto* block = static_cast<uint8_t*>(std::malloc(bytes > 0 ? static_cast<size_t>(bytes) : 1));
    if (block) ++outstanding;
    return block;
}

void far_free(uint8_t* block) {
    if (!block) return;
    std::free(block);
    --outstanding;
}

void far_fail_next_allocation() { fail_next = true; }
long far_blocks_outstanding() { return outstanding; }

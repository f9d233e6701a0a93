// The headless host's script parser: any text either parses into events or
// is refused with a "line N: reason" message naming a line of the text, in
// printable ASCII (the text's own bytes quoted escaped) and short however
// long the line.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptEvent> events;
    std::string error;
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (parse_script(text, events, error)) {
        FUZZ_CHECK(events.size() <= size);
        int previous = 0;
        for (const ScriptEvent& e : events) {
            FUZZ_CHECK(e.line >= previous && e.line >= 1 && size_t(e.line) <= lines);
            previous = e.line;
            if (e.kind == ScriptEvent::Mouse) FUZZ_CHECK(e.buttons >= 0 && e.buttons <= 3);
            if (e.kind == ScriptEvent::Shot || e.kind == ScriptEvent::Dump)
                FUZZ_CHECK(!e.path.empty());
        }
    } else {
        FUZZ_CHECK(error.compare(0, 5, "line ") == 0);
        const long n = std::strtol(error.c_str() + 5, nullptr, 10);
        FUZZ_CHECK(n >= 1 && size_t(n) <= lines);
        FUZZ_CHECK(error.size() < 400);
        for (char c : error) FUZZ_CHECK(c >= ' ' && c <= '~');
    }
    return 0;
}

/*
 * Sends text to the chosen stream, flushed at the end, and turns each '\a' into a counted bell,
 * which the current host rings if there is one.
 */
#include "platform/console.h"

#include "platform/host.h"

namespace {
FILE* stream = nullptr;  // standard output unless set
long bells = 0;
}  // namespace

void console_write(const char* text) {
    FILE* out = stream ? stream : stdout;
    for (const char* p = text; *p; ++p) {
        if (*p == '\a') {
            console_bell();
        } else {
            std::fputc(*p, out);
        }
    }
    std::fflush(out);
}

void console_bell() {
    ++bells;
    if (Host* h = current_host()) h->bell();
}

long console_bell_count() { return bells; }

void console_set_stream(FILE* s) { stream = s; }

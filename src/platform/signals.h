// The signals that end an editor (SIGHUP, SIGTERM, SIGINT) and SIGXFSZ.
// The handlers only count what arrived; the main loop takes the news at its
// next poll (a long fit may delay that) and acts there: first the recovery
// file, then the exit question or the end.
#pragma once

// SIGXFSZ ignored, so a file size limit (ulimit -f) makes a write fail with
// EFBIG, reported like a full disk, instead of killing the program.
void ignore_file_size_signal();

// Handlers for SIGHUP, SIGTERM and SIGINT; they replace SDL's own (call
// after SDL_Init), so the host must turn a quit request into SDL's quit
// event itself.
void install_quit_signal_handlers();

struct SignalNews {
    // A first SIGTERM or SIGINT (its number): bring up the exit question.
    int quit_requested = 0;
    // SIGHUP, or a SIGTERM or SIGINT after an earlier one: end at once with
    // status 128 + this signal's number (0: none).
    int end_now = 0;
};

// What arrived since the last call.
SignalNews take_signal_news();

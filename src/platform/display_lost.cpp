#include "platform/display_lost.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstring>

namespace {
void (*lost_handler)() = nullptr;

int on_io_error(Display*) {
    if (lost_handler) lost_handler();
    // Xlib would exit() after this; nothing of SDL may run on a dead
    // connection, so the process ends here.
    _exit(1);
}
}  // namespace

void set_display_lost_handler(void (*handler)()) { lost_handler = handler; }

void watch_display_connection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(on_io_error);
}

void post_quit_event() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

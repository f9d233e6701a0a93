#include "platform/display_lost.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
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
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL loaded Xlib for its X11 driver; the handler is set in that copy.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler")))
        set(on_io_error);
    dlclose(xlib);  // SDL keeps it loaded
}

void post_quit_event() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

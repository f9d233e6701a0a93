// SDL2 is loaded when a window opens, not when the program starts: the
// launcher does not link libSDL2 (with it come some thirty libraries the
// headless host never needs). The SDL functions the window host calls are
// defined here; the first call opens libSDL2 with dlopen and fills a table of
// their addresses, and each definition calls through its entry. Should the
// library be missing, SDL_Init and SDL_InitSubSystem fail and SDL_GetError
// says why, so the window host reports it as any other SDL failure.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// clang-format off
#define GLYPHED_SDL_FUNCTIONS(X)      \
    X(SDL_ClearError)                  \
    X(SDL_CloseAudioDevice)            \
    X(SDL_CreateRenderer)              \
    X(SDL_CreateTexture)               \
    X(SDL_CreateWindow)                \
    X(SDL_Delay)                       \
    X(SDL_DestroyRenderer)             \
    X(SDL_DestroyTexture)              \
    X(SDL_DestroyWindow)               \
    X(SDL_GetCurrentVideoDriver)       \
    X(SDL_GetDisplayBounds)            \
    X(SDL_GetDisplayUsableBounds)      \
    X(SDL_GetError)                    \
    X(SDL_GetModState)                 \
    X(SDL_GetMouseFocus)               \
    X(SDL_GetMouseState)               \
    X(SDL_GetQueuedAudioSize)          \
    X(SDL_GetRenderer)                 \
    X(SDL_GetRendererOutputSize)       \
    X(SDL_GetTicks)                    \
    X(SDL_GetWindowDisplayIndex)       \
    X(SDL_GetWindowFlags)              \
    X(SDL_GetWindowFromID)             \
    X(SDL_GetWindowPosition)           \
    X(SDL_GetWindowSize)               \
    X(SDL_GetWindowWMInfo)             \
    X(SDL_Init)                        \
    X(SDL_InitSubSystem)               \
    X(SDL_IsTextInputActive)           \
    X(SDL_LockTexture)                 \
    X(SDL_OpenAudioDevice)             \
    X(SDL_PauseAudioDevice)            \
    X(SDL_PollEvent)                   \
    X(SDL_PushEvent)                   \
    X(SDL_QueueAudio)                  \
    X(SDL_Quit)                        \
    X(SDL_QuitSubSystem)               \
    X(SDL_RaiseWindow)                 \
    X(SDL_RenderClear)                 \
    X(SDL_RenderCopy)                  \
    X(SDL_RenderPresent)               \
    X(SDL_RenderReadPixels)            \
    X(SDL_RenderSetIntegerScale)       \
    X(SDL_RenderSetLogicalSize)        \
    X(SDL_SetHint)                     \
    X(SDL_SetRenderDrawColor)          \
    X(SDL_SetWindowBordered)           \
    X(SDL_SetWindowFullscreen)         \
    X(SDL_SetWindowPosition)           \
    X(SDL_SetWindowSize)               \
    X(SDL_ShowCursor)                  \
    X(SDL_StartTextInput)              \
    X(SDL_UnlockTexture)               \
    X(SDL_WaitEventTimeout)            \
    X(SDL_WarpMouseInWindow)           \
    X(SDL_WasInit)
// clang-format on

struct Table {
// Each listed name becomes a null pointer member with the exact type of the SDL function, taken
// from the SDL headers. The leading :: picks the global function, since the member has the same
// name.
#define GLYPHED_SDL_ENTRY(name) decltype(&::name) name = nullptr;
    // The same list drives the lookups in load(), so members and lookups cannot drift apart. A
    // newly used SDL function needs a line in the list and a definition below; a definition
    // without its line does not compile, because the table has no such member.
    GLYPHED_SDL_FUNCTIONS(GLYPHED_SDL_ENTRY)
#undef GLYPHED_SDL_ENTRY
};

// Stays all null until every lookup has succeeded, then is filled by one assignment. Read an entry
// only after load() has returned true.
Table table;
// `tried` records that the one attempt was made, `loaded` that it succeeded. Neither is guarded by
// a lock, so the first SDL call has to finish before other threads make theirs.
bool tried = false, loaded = false;
// Written at most once, by the failing attempt, and empty after a success. SDL_GetError hands out
// its buffer, so it must not be changed later.
std::string load_error;

// Does the work on the first call and gives the remembered answer afterwards. A failure is final:
// installing the library while the program runs changes nothing until it is restarted.
bool load() {
    if (tried) return loaded;
    // Set before anything can fail, so each early return below counts as the attempt and leaves
    // `loaded` false.
    tried = true;
    // RTLD_NOW resolves the library's own function references at once, so an unresolved one shows
    // up here as a load failure and not in the middle of a later call. RTLD_LOCAL keeps its
    // symbols out of the global scope, where the same names are already defined by this program.
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        // dlerror may give null, and then the library's name stands in, so the message still says
        // what was wanted.
        const char* why = dlerror();
        load_error = std::string("cannot load SDL2: ") + (why ? why : "libSDL2-2.0.so.0");
        return false;
    }
    // Filled locally first: if the third lookup fails, the two addresses already found are dropped
    // and the shared table stays null.
    Table t;
// #name turns the function's name into the string dlsym looks for, which works because SDL exports
// its functions with C linkage. The same string is glued to the message, giving for example "has
// no SDL_Delay". The return leaves load() itself, so the first missing name ends the attempt;
// closing the library is fine there because no address from it is kept.
#define GLYPHED_SDL_LOOKUP(name)                                         \
    t.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));     \
    if (!t.name) {                                                       \
        load_error = "cannot load SDL2: libSDL2-2.0.so.0 has no " #name; \
        dlclose(lib);                                                    \
        return false;                                                    \
    }
    // Expands to one lookup and test per listed function. A library lacking just one of them is
    // refused as a whole, even if that function would never be called in this run.
    GLYPHED_SDL_FUNCTIONS(GLYPHED_SDL_LOOKUP)
#undef GLYPHED_SDL_LOOKUP
    table = t;
    // Set last, so a true value means the table is complete. The handle is deliberately not closed
    // on this path: the table points into the library for the rest of the run.
    loaded = true;
    return true;
}

// Every function but the start and the error texts is reached only after a
// successful SDL_Init; reaching one without the library is a fault.
void require(const char* name) {
    // Normally this only reads the remembered answer. If no SDL call came before, the library is
    // opened here, so a wrapper does not depend on another having run first.
    if (load()) return;
    std::fprintf(stderr, "glyphed: %s called without SDL2 (%s)\n", name, load_error.c_str());
    // Going on would call through a null entry, and the void functions have no way to report a
    // failure, so the program stops after naming the function and the reason.
    std::abort();
}

}  // namespace

extern "C" {

// -1 is SDL's own failure value. A caller that then asks SDL_GetError gets load_error, so it needs
// no special case for a missing library.
int SDLCALL SDL_Init(Uint32 flags) { return load() ? table.SDL_Init(flags) : -1; }
// Handles a missing library as SDL_Init does, so either may be the first call.
int SDLCALL SDL_InitSubSystem(Uint32 flags) { return load() ? table.SDL_InitSubSystem(flags) : -1; }
// Two sources: SDL's text once the library is loaded, load_error otherwise. The second pointer
// stays valid because load() never writes the string again.
const char* SDLCALL SDL_GetError(void) {
    return load() ? table.SDL_GetError() : load_error.c_str();
}
// Without the library load_error is left alone, so the reason can still be read after a clear.
void SDLCALL SDL_ClearError(void) {
    if (load()) table.SDL_ClearError();
}
// Does nothing after a failed load, so cleanup may call it either way. It shuts SDL down but
// leaves the library open and the table filled, so SDL_Init can be called again.
void SDLCALL SDL_Quit(void) {
    if (load()) table.SDL_Quit();
}
// Hints are set before SDL_Init; without the library they do nothing.
SDL_bool SDLCALL SDL_SetHint(const char* name, const char* value) {
    // This can be the call that opens the library. The hint then reaches the same SDL that
    // SDL_Init starts later.
    return load() ? table.SDL_SetHint(name, value) : SDL_FALSE;
}

// The comma makes require run first and yields the table entry, which the arguments after the
// macro then call. GLYPHED_SDL_CALL(SDL_Delay)(ms) becomes (require("SDL_Delay"),
// table.SDL_Delay)(ms), so the entry is read only once the table is known to be filled.
#define GLYPHED_SDL_CALL(name) (require(#name), table.name)

// From here on each definition passes its arguments on unchanged and returns what SDL returns. The
// signatures must match the declarations in the SDL headers; as these have C linkage, a differing
// parameter list is a compile error and not a new overload.
void SDLCALL SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    GLYPHED_SDL_CALL(SDL_CloseAudioDevice)(dev);
}
SDL_Renderer* SDLCALL SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    return GLYPHED_SDL_CALL(SDL_CreateRenderer)(window, index, flags);
}
SDL_Texture* SDLCALL SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w,
                                       int h) {
    return GLYPHED_SDL_CALL(SDL_CreateTexture)(renderer, format, access, w, h);
}
SDL_Window* SDLCALL SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    return GLYPHED_SDL_CALL(SDL_CreateWindow)(title, x, y, w, h, flags);
}
// There is no fallback to a system sleep: without the library even a delay ends the program.
void SDLCALL SDL_Delay(Uint32 ms) { GLYPHED_SDL_CALL(SDL_Delay)(ms); }
void SDLCALL SDL_DestroyRenderer(SDL_Renderer* renderer) {
    GLYPHED_SDL_CALL(SDL_DestroyRenderer)(renderer);
}
void SDLCALL SDL_DestroyTexture(SDL_Texture* texture) {
    GLYPHED_SDL_CALL(SDL_DestroyTexture)(texture);
}
void SDLCALL SDL_DestroyWindow(SDL_Window* window) { GLYPHED_SDL_CALL(SDL_DestroyWindow)(window); }
int SDLCALL SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    return GLYPHED_SDL_CALL(SDL_GetDisplayUsableBounds)(displayIndex, rect);
}
SDL_Keymod SDLCALL SDL_GetModState(void) { return GLYPHED_SDL_CALL(SDL_GetModState)(); }
Uint32 SDLCALL SDL_GetQueuedAudioSize(SDL_AudioDeviceID dev) {
    return GLYPHED_SDL_CALL(SDL_GetQueuedAudioSize)(dev);
}
Uint32 SDLCALL SDL_GetTicks(void) { return GLYPHED_SDL_CALL(SDL_GetTicks)(); }
Uint32 SDLCALL SDL_GetWindowFlags(SDL_Window* window) {
    return GLYPHED_SDL_CALL(SDL_GetWindowFlags)(window);
}
int SDLCALL SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
    return GLYPHED_SDL_CALL(SDL_LockTexture)(texture, rect, pixels, pitch);
}
// A failure returned from here is SDL's own, since require has passed by then; SDL_GetError then
// gives SDL's text and not load_error.
SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(const char* device, int iscapture,
                                              const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                              int allowed_changes) {
    return GLYPHED_SDL_CALL(SDL_OpenAudioDevice)(device, iscapture, desired, obtained,
                                                 allowed_changes);
}
void SDLCALL SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    GLYPHED_SDL_CALL(SDL_PauseAudioDevice)(dev, pause_on);
}
int SDLCALL SDL_PollEvent(SDL_Event* event) { return GLYPHED_SDL_CALL(SDL_PollEvent)(event); }
int SDLCALL SDL_PushEvent(SDL_Event* event) { return GLYPHED_SDL_CALL(SDL_PushEvent)(event); }
int SDLCALL SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len) {
    return GLYPHED_SDL_CALL(SDL_QueueAudio)(dev, data, len);
}
int SDLCALL SDL_RenderClear(SDL_Renderer* renderer) {
    return GLYPHED_SDL_CALL(SDL_RenderClear)(renderer);
}
int SDLCALL SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                           const SDL_Rect* dstrect) {
    return GLYPHED_SDL_CALL(SDL_RenderCopy)(renderer, texture, srcrect, dstrect);
}
void SDLCALL SDL_RenderPresent(SDL_Renderer* renderer) {
    GLYPHED_SDL_CALL(SDL_RenderPresent)(renderer);
}
int SDLCALL SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format,
                                 void* pixels, int pitch) {
    return GLYPHED_SDL_CALL(SDL_RenderReadPixels)(renderer, rect, format, pixels, pitch);
}
int SDLCALL SDL_RenderSetIntegerScale(SDL_Renderer* renderer, SDL_bool enable) {
    return GLYPHED_SDL_CALL(SDL_RenderSetIntegerScale)(renderer, enable);
}
int SDLCALL SDL_RenderSetLogicalSize(SDL_Renderer* renderer, int w, int h) {
    return GLYPHED_SDL_CALL(SDL_RenderSetLogicalSize)(renderer, w, h);
}
int SDLCALL SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    return GLYPHED_SDL_CALL(SDL_SetRenderDrawColor)(renderer, r, g, b, a);
}
int SDLCALL SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags) {
    return GLYPHED_SDL_CALL(SDL_SetWindowFullscreen)(window, flags);
}
int SDLCALL SDL_ShowCursor(int toggle) { return GLYPHED_SDL_CALL(SDL_ShowCursor)(toggle); }
void SDLCALL SDL_UnlockTexture(SDL_Texture* texture) {
    GLYPHED_SDL_CALL(SDL_UnlockTexture)(texture);
}
int SDLCALL SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    return GLYPHED_SDL_CALL(SDL_WaitEventTimeout)(event, timeout);
}
void SDLCALL SDL_WarpMouseInWindow(SDL_Window* window, int x, int y) {
    GLYPHED_SDL_CALL(SDL_WarpMouseInWindow)(window, x, y);
}

// The string belongs to SDL; it is not for the caller to free.
const char* SDLCALL SDL_GetCurrentVideoDriver(void) {
    return GLYPHED_SDL_CALL(SDL_GetCurrentVideoDriver)();
}
int SDLCALL SDL_GetDisplayBounds(int displayIndex, SDL_Rect* rect) {
    return GLYPHED_SDL_CALL(SDL_GetDisplayBounds)(displayIndex, rect);
}
SDL_Window* SDLCALL SDL_GetMouseFocus(void) { return GLYPHED_SDL_CALL(SDL_GetMouseFocus)(); }
Uint32 SDLCALL SDL_GetMouseState(int* x, int* y) {
    return GLYPHED_SDL_CALL(SDL_GetMouseState)(x, y);
}
SDL_Renderer* SDLCALL SDL_GetRenderer(SDL_Window* window) {
    return GLYPHED_SDL_CALL(SDL_GetRenderer)(window);
}
int SDLCALL SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    return GLYPHED_SDL_CALL(SDL_GetRendererOutputSize)(renderer, w, h);
}
int SDLCALL SDL_GetWindowDisplayIndex(SDL_Window* window) {
    return GLYPHED_SDL_CALL(SDL_GetWindowDisplayIndex)(window);
}
SDL_Window* SDLCALL SDL_GetWindowFromID(Uint32 id) {
    return GLYPHED_SDL_CALL(SDL_GetWindowFromID)(id);
}
void SDLCALL SDL_GetWindowPosition(SDL_Window* window, int* x, int* y) {
    GLYPHED_SDL_CALL(SDL_GetWindowPosition)(window, x, y);
}
void SDLCALL SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    GLYPHED_SDL_CALL(SDL_GetWindowSize)(window, w, h);
}
// The caller must fill in info->version before the call, as SDL checks it; nothing is set here on
// its behalf.
SDL_bool SDLCALL SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info) {
    return GLYPHED_SDL_CALL(SDL_GetWindowWMInfo)(window, info);
}
SDL_bool SDLCALL SDL_IsTextInputActive(void) { return GLYPHED_SDL_CALL(SDL_IsTextInputActive)(); }
// Unlike SDL_Quit this goes through require, so call it only where the library is known to have
// loaded.
void SDLCALL SDL_QuitSubSystem(Uint32 flags) { GLYPHED_SDL_CALL(SDL_QuitSubSystem)(flags); }
void SDLCALL SDL_RaiseWindow(SDL_Window* window) { GLYPHED_SDL_CALL(SDL_RaiseWindow)(window); }
void SDLCALL SDL_SetWindowBordered(SDL_Window* window, SDL_bool bordered) {
    GLYPHED_SDL_CALL(SDL_SetWindowBordered)(window, bordered);
}
void SDLCALL SDL_SetWindowPosition(SDL_Window* window, int x, int y) {
    GLYPHED_SDL_CALL(SDL_SetWindowPosition)(window, x, y);
}
void SDLCALL SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    GLYPHED_SDL_CALL(SDL_SetWindowSize)(window, w, h);
}
void SDLCALL SDL_StartTextInput(void) { GLYPHED_SDL_CALL(SDL_StartTextInput)(); }
// Also goes through require: without the library it aborts instead of answering 0, so it cannot be
// used to find out whether SDL is available. SDL_Init or SDL_InitSubSystem is the call for that.
Uint32 SDLCALL SDL_WasInit(Uint32 flags) { return GLYPHED_SDL_CALL(SDL_WasInit)(flags); }

#undef GLYPHED_SDL_CALL

}  // extern "C"

#include "platform/host_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/display_lost.h"
#include "platform/keyboard.h"
#include "platform/keymap.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"

namespace {

constexpr uint32_t FRAME_MS = 17;  // at most 60 presents a second
constexpr int IDLE_WAIT_MS = 50;   // an event ends the wait at once

// The key each SDL scancode names on a US keyboard, as a keymap base name.
struct ScanName {
    SDL_Scancode code;
    const char* base;
};

const ScanName SCAN_NAMES[] = {
    {SDL_SCANCODE_RETURN, "Enter"},  {SDL_SCANCODE_KP_ENTER, "Enter"},
    {SDL_SCANCODE_ESCAPE, "Esc"},    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},       {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_UP, "Up"},         {SDL_SCANCODE_DOWN, "Down"},
    {SDL_SCANCODE_LEFT, "Left"},     {SDL_SCANCODE_RIGHT, "Right"},
    {SDL_SCANCODE_HOME, "Home"},     {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_PAGEUP, "PgUp"},   {SDL_SCANCODE_PAGEDOWN, "PgDn"},
    {SDL_SCANCODE_INSERT, "Ins"},    {SDL_SCANCODE_DELETE, "Del"},
    {SDL_SCANCODE_F1, "F1"},         {SDL_SCANCODE_F2, "F2"},
    {SDL_SCANCODE_F3, "F3"},         {SDL_SCANCODE_F4, "F4"},
    {SDL_SCANCODE_F5, "F5"},         {SDL_SCANCODE_F6, "F6"},
    {SDL_SCANCODE_F7, "F7"},         {SDL_SCANCODE_F8, "F8"},
    {SDL_SCANCODE_F9, "F9"},         {SDL_SCANCODE_F10, "F10"},
    {SDL_SCANCODE_F11, "F11"},       {SDL_SCANCODE_F12, "F12"},
    {SDL_SCANCODE_KP_0, "Kp0"},      {SDL_SCANCODE_KP_1, "Kp1"},
    {SDL_SCANCODE_KP_2, "Kp2"},      {SDL_SCANCODE_KP_3, "Kp3"},
    {SDL_SCANCODE_KP_4, "Kp4"},      {SDL_SCANCODE_KP_5, "Kp5"},
    {SDL_SCANCODE_KP_6, "Kp6"},      {SDL_SCANCODE_KP_7, "Kp7"},
    {SDL_SCANCODE_KP_8, "Kp8"},      {SDL_SCANCODE_KP_9, "Kp9"},
    {SDL_SCANCODE_KP_PLUS, "Kp+"},   {SDL_SCANCODE_KP_MINUS, "Kp-"},
    {SDL_SCANCODE_MINUS, "-"},       {SDL_SCANCODE_EQUALS, "="},
    {SDL_SCANCODE_LEFTBRACKET, "["}, {SDL_SCANCODE_RIGHTBRACKET, "]"},
    {SDL_SCANCODE_BACKSLASH, "\\"},  {SDL_SCANCODE_SEMICOLON, ";"},
    {SDL_SCANCODE_APOSTROPHE, "'"},  {SDL_SCANCODE_GRAVE, "`"},
    {SDL_SCANCODE_COMMA, ","},       {SDL_SCANCODE_PERIOD, "."},
    {SDL_SCANCODE_SLASH, "/"},
};

// The base name of a scancode; letters and digits by their ranges.
std::string base_of(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return std::string(1, 'a' + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return std::string(1, '1' + (code - SDL_SCANCODE_1));
    if (code == SDL_SCANCODE_0) return "0";
    for (const ScanName& s : SCAN_NAMES)
        if (s.code == code) return s.base;
    return "";
}

uint8_t flags_of(Uint16 mod) {
    return static_cast<uint8_t>(((mod & KMOD_RSHIFT) ? 0x01 : 0) |
                                ((mod & KMOD_LSHIFT) ? 0x02 : 0) | ((mod & KMOD_CTRL) ? 0x04 : 0) |
                                ((mod & KMOD_ALT) ? 0x08 : 0));
}

// The pointer: 'X' black, '.' white, ' ' the picture shows through.
const char* const ARROW[] = {
    "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ", "X....X      ",
    "X.....X     ", "X......X    ", "X.......X   ", "X........X  ", "X.....XXXXX ", "X..X..X     ",
    "X.X X..X    ", "XX  X..X    ", "X    X..X   ", "     X..X   ", "      XX    ",
};

uint32_t argb(int index) {
    const gfx::Rgb& c = gfx::VGA_PALETTE[index & 15];
    return 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
}

// A short square-wave beep, signed 16-bit mono.
std::vector<int16_t> beep_samples(int rate) {
    std::vector<int16_t> s(static_cast<size_t>(rate / 12));
    int period = rate / 880;
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (static_cast<int>(i) % period) < period / 2 ? 2500 : -2500;
    return s;
}

// libasound reports a missing sound card with lines of its own on standard
// error; its handler is set to one that says nothing before SDL opens it.
void alsa_says_nothing(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return;  // no ALSA, nothing to quiet
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    if (set) set(alsa_says_nothing);
    // The library stays loaded, and with it the handler.
}

bool is_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Before SDL starts: refuses when there is nothing to show a window on, and
// keeps SDL from probing Wayland (which complains about XDG_RUNTIME_DIR)
// when no Wayland display is named.
bool display_named(std::string* error) {
    if (is_set("SDL_VIDEODRIVER")) return true;
    if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) {
        if (error) *error = "no display for the window (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    if (!is_set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return true;
}

// After SDL starts: SDL's dummy and offscreen drivers show nothing, so a
// window on them is refused unless a test asks for it.
bool driver_shows_window(std::string* error) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || is_set("GLYPHED_INVISIBLE_WINDOW")) return true;
    if (std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0) return true;
    if (error)
        *error = std::string("the video driver '") + driver + "' shows no window (SDL_VIDEODRIVER)";
    return false;
}

// Whether an X window manager runs (it names itself on the root window);
// true where that cannot be told, so SDL's fullscreen is used. libX11 is the
// one SDL loaded.
bool window_manager_running(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return true;
    auto intern =
        reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto root = reinterpret_cast<Window (*)(Display*)>(dlsym(x11, "XDefaultRootWindow"));
    auto get = reinterpret_cast<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                        unsigned long*, unsigned long*, unsigned char**)>(
        dlsym(x11, "XGetWindowProperty"));
    auto release = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFree"));
    bool running = true;
    if (intern && root && get && release) {
        Display* d = info.info.x11.display;
        const Atom check = intern(d, "_NET_SUPPORTING_WM_CHECK", True);
        running = false;
        if (check != None) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (get(d, root(d), check, 0, 1, False, AnyPropertyType, &type, &format, &items, &after,
                    &data) == Success)
                running = type != None && items == 1;
            if (data) release(data);
        }
    }
    dlclose(x11);
    return running;
}

}  // namespace

PictureRect picture_rect(int width, int height, int scale, bool square) {
    const double stretch = square ? SQUARE_STRETCH : 1.0;
    double s =
        scale > 0 ? scale : std::min(width / double(gfx::WIDTH), height / (gfx::HEIGHT * stretch));
    PictureRect r;
    r.w = std::max(1, static_cast<int>(std::lround(gfx::WIDTH * s)));
    r.h = std::max(1, static_cast<int>(std::lround(gfx::HEIGHT * s * stretch)));
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

// A window pixel shows the surface pixel under its centre, as the
// renderer's nearest-neighbour stretch samples it.
void window_to_surface(const PictureRect& r, int wx, int wy, int& x, int& y) {
    auto map = [](int offset, int size, int cells) {
        if (offset < 0) return 0;
        return std::min(cells - 1,
                        static_cast<int>((int64_t(2 * offset + 1) * cells) / (2 * size)));
    };
    x = map(wx - r.x, r.w, gfx::WIDTH);
    y = map(wy - r.y, r.h, gfx::HEIGHT);
}

// The middle of the window pixels that show surface pixel `cell`.
void surface_to_window(const PictureRect& r, int x, int y, int& wx, int& wy) {
    auto first = [](int cell, int size, int cells) {
        // The least offset p with (2p + 1) * cells >= 2 * size * cell.
        const int64_t n = int64_t(2) * size * cell - cells;
        return n <= 0 ? 0 : static_cast<int>((n + 2 * cells - 1) / (2 * cells));
    };
    auto middle = [&](int cell, int size, int cells) {
        const int lo = first(cell, size, cells), hi = first(cell + 1, size, cells) - 1;
        return hi < lo ? lo : (lo + hi) / 2;
    };
    wx = r.x + middle(x, r.w, gfx::WIDTH);
    wy = r.y + middle(y, r.h, gfx::HEIGHT);
}

void initial_window_size(int width, int height, int scale, bool square, int& w, int& h) {
    const double stretch = square ? SQUARE_STRETCH : 1.0;
    const double fit = std::min(width / double(gfx::WIDTH), height / (gfx::HEIGHT * stretch));
    double s = scale > 0 ? scale : std::floor(fit);
    if (s < 1) s = fit > 0 ? fit : 1;
    w = std::max(1, static_cast<int>(std::lround(gfx::WIDTH * s)));
    h = std::max(1, static_cast<int>(std::lround(gfx::HEIGHT * s * stretch)));
}

WindowHost::WindowHost(int scale, bool square) : scale_(scale), square_(square) {}

WindowHost::~WindowHost() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool WindowHost::open(std::string* error) {
    if (!display_named(error)) return false;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("no display for the window (") + SDL_GetError() + ")";
        return false;
    }
    if (!driver_shows_window(error)) return false;
    SDL_Rect usable{0, 0, gfx::WIDTH, gfx::HEIGHT};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = SDL_Rect{0, 0, gfx::WIDTH, gfx::HEIGHT};
    int w = 0, h = 0;
    initial_window_size(usable.w, usable.h, scale_, square_, w, h);
    window_ = SDL_CreateWindow("glyphed", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        if (error) *error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, gfx::WIDTH, gfx::HEIGHT);
    if (!renderer_ || !texture_) {
        if (error) *error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
        return false;
    }
    watch_display_connection();
    place_picture();
    // The pointer is drawn by the host while the driver shows it.
    if (mouse_device().present) SDL_ShowCursor(SDL_DISABLE);
    // Printable characters come as text, as the keyboard's layout gives them.
    SDL_StartTextInput();
    SDL_ClearError();
    return true;
}

void WindowHost::open_audio() {
    audio_tried_ = true;
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SDL_ClearError();
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 22050;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ && (have.format != AUDIO_S16SYS || have.channels != 1)) {
        SDL_CloseAudioDevice(audio_);
        audio_ = 0;
    }
    if (audio_)
        SDL_PauseAudioDevice(audio_, 0);
    else
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_ClearError();
}

void WindowHost::bell() {
    if (!audio_tried_) open_audio();
    if (!audio_) return;
    // Rings that pile up beyond a second are dropped rather than queued.
    if (SDL_GetQueuedAudioSize(audio_) > 22050 * 2) return;
    static const std::vector<int16_t> samples = beep_samples(22050);
    SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
}

void WindowHost::pointer_moved(int x, int y) {
    if (!window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) return;
    int wx = 0, wy = 0;
    surface_to_window(picture_, x, y, wx, wy);
    SDL_WarpMouseInWindow(window_, static_cast<int>(wx / pointer_ratio_x_),
                          static_cast<int>(wy / pointer_ratio_y_));
}

// The picture's rectangle for the window's present size.
void WindowHost::place_picture() {
    int ow = 0, oh = 0, ww = 0, wh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    SDL_GetWindowSize(window_, &ww, &wh);
    picture_ = picture_rect(ow, oh, scale_, square_);
    pointer_ratio_x_ = ww > 0 ? double(ow) / ww : 1.0;
    pointer_ratio_y_ = wh > 0 ? double(oh) / wh : 1.0;
    force_present_ = true;
    // The pointer stayed where it was on the screen: what it is over has changed.
    if (SDL_GetMouseFocus() == window_) {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        pointer_at(mx, my);
    }
}

void WindowHost::pointer_at(int wx, int wy) {
    MouseDevice& m = mouse_device();
    window_to_surface(picture_, static_cast<int>(wx * pointer_ratio_x_),
                      static_cast<int>(wy * pointer_ratio_y_), m.x, m.y);
}

// A window (not fullscreen) takes the size it would open at with the new
// aspect, so the picture keeps a whole scale where one fits.
void WindowHost::toggle_square() {
    square_ = !square_;
    if (!fullscreen_) {
        SDL_Rect usable;
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            int w = 0, h = 0;
            initial_window_size(usable.w, usable.h, scale_, square_, w, h);
            SDL_SetWindowSize(window_, w, h);
        }
    }
    place_picture();
}

// Without a window manager nobody carries out SDL's fullscreen request,
// while SDL takes the window as resized to the screen (the picture is then
// drawn for a size the window does not have): a borderless window moved over
// the whole screen stands in for it.
bool WindowHost::cover_screen(bool on) {
    if (on) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &b) != 0)
            return false;
        SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
        SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, b.x, b.y);
        SDL_SetWindowSize(window_, b.w, b.h);
        SDL_RaiseWindow(window_);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
        SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
    }
    covering_ = on;
    return true;
}

void WindowHost::toggle_fullscreen() {
    const bool on = !fullscreen_;
    if (on ? !window_manager_running(window_) : covering_) {
        if (!cover_screen(on)) return;
    } else {
        SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    fullscreen_ = on;
    place_picture();
}

bool WindowHost::handle_key(const SDL_Event& e) {
    const SDL_Keysym& k = e.key.keysym;
    const bool alt = k.mod & KMOD_ALT;
    text_expected_ = false;
    if (alt && (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER)) {
        if (!e.key.repeat) toggle_fullscreen();
        return false;
    }
    // F11 switches the aspect; the editor has no use for the key.
    if (k.scancode == SDL_SCANCODE_F11) {
        if (!e.key.repeat) toggle_square();
        return false;
    }
    keyboard_set_shift_flags(flags_of(k.mod));
    const std::string base = base_of(k.scancode);
    // A printable key without Alt or Ctrl comes back as a text event with
    // the character the keyboard's layout gives.
    const bool printable = base.size() == 1 || base == "Space";
    text_expected_ =
        printable && !(k.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) && SDL_IsTextInputActive();
    if (text_expected_) return false;
    KeyStroke stroke;
    if (base.empty() || !key_from_base(base, k.mod & KMOD_SHIFT, alt, stroke)) return false;
    keyboard_push(stroke.word);
    return true;
}

bool WindowHost::handle_text(const SDL_Event& e) {
    // The text of a key that went in as a key already (the keypad's digits,
    // keys with Alt or Ctrl) is not typed twice.
    if (!text_expected_) return false;
    bool any = false;
    for (const char* c = e.text.text; *c; ++c) {
        KeyStroke stroke;
        // Characters beyond ASCII have no key of the editor's keyboard.
        if (!key_from_char(*c, stroke)) continue;
        keyboard_push(stroke.word);
        any = true;
    }
    return any;
}

bool WindowHost::handle(const SDL_Event& e) {
    MouseDevice& m = mouse_device();
    switch (e.type) {
        case SDL_QUIT:
            // Closing the window is Alt+F4, so it goes through the exit question.
            keyboard_push(0x6B00);
            return true;
        case SDL_KEYDOWN:
            return handle_key(e);
        case SDL_TEXTINPUT:
            return handle_text(e);
        case SDL_KEYUP:
            keyboard_set_shift_flags(flags_of(e.key.keysym.mod));
            return false;
        case SDL_MOUSEMOTION:
            pointer_at(e.motion.x, e.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                      : e.button.button == SDL_BUTTON_RIGHT ? 2
                                                            : 0;
            if (!bit) return false;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                m.buttons |= bit;
            } else {
                m.buttons &= ~bit;
            }
            pointer_at(e.button.x, e.button.y);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) place_picture();
            force_present_ = true;
            return false;
        default:
            return false;
    }
}

bool WindowHost::picture_dirty() const {
    bool shown = mouse_pointer_shown();
    if (force_present_ || gfx::picture_generation() != presented_generation_ ||
        shown != presented_pointer_)
        return true;
    return shown && (mouse_driver_x() != presented_x_ || mouse_driver_y() != presented_y_);
}

void WindowHost::present_if_due() {
    if (!renderer_ || !picture_dirty()) return;
    uint32_t now = SDL_GetTicks();
    if (!force_present_ && now - last_present_ms_ < FRAME_MS) return;

    void* raw = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &raw, &pitch) != 0) return;
    uint32_t lut[16];
    for (int i = 0; i < 16; ++i) lut[i] = argb(i);
    const uint8_t* mem = gfx::memory();
    for (int y = 0; y < gfx::HEIGHT; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw) +
                                                static_cast<size_t>(y) * pitch);
        const uint8_t* src = mem + static_cast<size_t>(y) * gfx::WIDTH;
        for (int x = 0; x < gfx::WIDTH; ++x) row[x] = lut[src[x] & 15];
    }
    bool shown = mouse_pointer_shown();
    int px = mouse_driver_x(), py = mouse_driver_y();
    if (shown) {
        for (int r = 0; r < static_cast<int>(std::size(ARROW)); ++r) {
            for (int c = 0; ARROW[r][c]; ++c) {
                int x = px + c, y = py + r;
                if (ARROW[r][c] == ' ' || x >= gfx::WIDTH || y >= gfx::HEIGHT) continue;
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw) +
                                                        static_cast<size_t>(y) * pitch);
                row[x] = ARROW[r][c] == 'X' ? lut[0] : lut[15];
            }
        }
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect target{picture_.x, picture_.y, picture_.w, picture_.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);

    ++presents_;
    last_present_ms_ = now;
    presented_generation_ = gfx::picture_generation();
    presented_pointer_ = shown;
    presented_x_ = px;
    presented_y_ = py;
    force_present_ = false;
}

void WindowHost::poll(PollKind /*kind*/) {
    bool input = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) input |= handle(e);
    keyboard_set_shift_flags(flags_of(static_cast<Uint16>(SDL_GetModState())));
    present_if_due();

    // The editor polls in loops; when nothing came in, nothing is buffered
    // and it drew nothing since the last poll, it is idle: wait for an event
    // (or the next frame if one is due) instead of spinning.
    bool drew = gfx::picture_generation() != polled_generation_;
    polled_generation_ = gfx::picture_generation();
    if (input || drew || !keyboard_empty()) return;
    int wait = IDLE_WAIT_MS;
    if (picture_dirty()) {
        uint32_t since = SDL_GetTicks() - last_present_ms_;
        wait = since >= FRAME_MS ? 0 : std::min<int>(wait, FRAME_MS - since);
    }
    if (SDL_WaitEventTimeout(&e, wait)) {
        handle(e);
        while (SDL_PollEvent(&e)) handle(e);
        keyboard_set_shift_flags(flags_of(static_cast<Uint16>(SDL_GetModState())));
    }
    present_if_due();
}

bool WindowHost::request_quit() {
    post_quit_event();
    return true;
}

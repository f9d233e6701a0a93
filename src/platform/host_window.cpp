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
constexpr int ARROW_W = 12, ARROW_H = static_cast<int>(std::size(ARROW));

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

WindowHost::WindowHost(int scale, bool square)
    : scale_(scale), square_(square), pointer_queue_(mouse_device()) {}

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
    if (!renderer_ || !texture_fits_output()) {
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

// The driver put the pointer on (x, y): the real pointer follows, the view
// moving so that the place is in sight. A window that has neither the focus
// nor the pointer (the start, before the window manager gave it the focus)
// gets the warp as soon as it has one of them; until then the pointer's own
// motion does not move the device away from the place.
void WindowHost::pointer_moved(int x, int y) {
    if (!window_) return;
    if (view_.zoom > 1 && x >= WORK_X && x < WORK_X + WORK_W && y >= WORK_Y &&
        y < WORK_Y + WORK_H && !view_.shows(x, y))
        set_view(showing(view_, x, y));
    warp_pending_ = true;
    warp_if_pending();
}

void WindowHost::warp_if_pending() {
    if (!warp_pending_) return;
    const bool focus = SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS;
    if (!focus && SDL_GetMouseFocus() != window_) return;
    warp_pending_ = false;
    const MouseDevice& m = mouse_device();
    int wx = 0, wy = 0;
    surface_to_window(picture_, view_, m.x, m.y, wx, wy);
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
    pointer_over_new_pixel();
}

// The pointer, still where it was in the window, is over another surface
// pixel: a motion there.
void WindowHost::pointer_over_new_pixel() {
    if (SDL_GetMouseFocus() != window_ || warp_pending_) return;
    int mx = 0, my = 0, x = 0, y = 0;
    SDL_GetMouseState(&mx, &my);
    surface_at(mx, my, x, y);
    pointer_queue_.motion(x, y, SDL_GetTicks());
}

void WindowHost::surface_at(int wx, int wy, int& x, int& y) const {
    window_to_surface(picture_, view_, static_cast<int>(wx * pointer_ratio_x_),
                      static_cast<int>(wy * pointer_ratio_y_), x, y);
}

// A new view: presented at once, and the pointer, still where it was in the
// window, now over another surface pixel.
void WindowHost::set_view(const WorkView& v) {
    if (v == view_) return;
    view_ = v;
    force_present_ = true;
    pointer_over_new_pixel();
}

void WindowHost::zoom_by(int step) {
    const int zoom = step > 0 ? std::min(view_.zoom * 2, MAX_ZOOM) : std::max(view_.zoom / 2, 1);
    int mx = -1, my = -1;
    if (SDL_GetMouseFocus() == window_) {
        SDL_GetMouseState(&mx, &my);
        mx = static_cast<int>(mx * pointer_ratio_x_);
        my = static_cast<int>(my * pointer_ratio_y_);
    }
    set_view(zoomed(picture_, view_, zoom, mx, my));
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
    if (handle_view_key(e)) return false;
    keyboard_set_shift_flags(flags_of(k.mod));
    const std::string base = base_of(k.scancode);
    // A printable key without Alt or Ctrl comes back as a text event with
    // the character the keyboard's layout gives.
    const bool printable = base.size() == 1 || base == "Space";
    text_expected_ =
        printable && !(k.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) && SDL_IsTextInputActive();
    if (text_expected_) return false;
    KeyStroke stroke;
    // Ctrl with a letter is the editor's (Ctrl+Z, Ctrl+Y); with other keys
    // it gives what the key gives alone.
    const bool ctrl_letter = (k.mod & KMOD_CTRL) && !alt && key_with_ctrl(base, false, stroke);
    if (!ctrl_letter && (base.empty() || !key_from_base(base, k.mod & KMOD_SHIFT, alt, stroke)))
        return false;
    keyboard_push(stroke.word);
    return true;
}

// Ctrl with "=" / "-" / "0" and the arrows: the magnifier's keys, taken
// here (the editor gives Ctrl no meaning of its own).
bool WindowHost::handle_view_key(const SDL_Event& e) {
    const SDL_Keysym& k = e.key.keysym;
    if (!(k.mod & KMOD_CTRL) || (k.mod & (KMOD_ALT | KMOD_GUI))) return false;
    const int step_x = std::max(1, view_.w() / 4), step_y = std::max(1, view_.h() / 4);
    switch (k.scancode) {
        case SDL_SCANCODE_EQUALS:
            zoom_by(1);
            return true;
        case SDL_SCANCODE_MINUS:
            zoom_by(-1);
            return true;
        case SDL_SCANCODE_0:
            set_view(WorkView{});
            return true;
        case SDL_SCANCODE_LEFT:
            set_view(panned(view_, -step_x, 0));
            return true;
        case SDL_SCANCODE_RIGHT:
            set_view(panned(view_, step_x, 0));
            return true;
        case SDL_SCANCODE_UP:
            set_view(panned(view_, 0, -step_y));
            return true;
        case SDL_SCANCODE_DOWN:
            set_view(panned(view_, 0, step_y));
            return true;
        default:
            return false;
    }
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

void WindowHost::handle_motion(const SDL_Event& e) {
    if (panning_) {
        const PictureRect wr = work_rect(picture_);
        const int dx = static_cast<int>((e.motion.x - pan_x_) * pointer_ratio_x_);
        const int dy = static_cast<int>((e.motion.y - pan_y_) * pointer_ratio_y_);
        // The picture follows the hand.
        if (wr.w > 0 && wr.h > 0)
            set_view(panned(pan_view_, -dx * pan_view_.w() / wr.w, -dy * pan_view_.h() / wr.h));
    }
    if (warp_pending_) return;
    int x = 0, y = 0;
    surface_at(e.motion.x, e.motion.y, x, y);
    pointer_queue_.motion(x, y, e.motion.timestamp);
}

bool WindowHost::handle_button(const SDL_Event& e) {
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    if (e.button.button == SDL_BUTTON_MIDDLE) {
        panning_ = down;
        pan_x_ = e.button.x;
        pan_y_ = e.button.y;
        pan_view_ = view_;
        return false;
    }
    const int bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                    : e.button.button == SDL_BUTTON_RIGHT ? 2
                                                          : 0;
    if (!bit) return false;
    // A click is the user's own place: a warp still waiting is dropped.
    warp_pending_ = false;
    const int before = pointer_queue_.buttons_after();
    int x = 0, y = 0;
    surface_at(e.button.x, e.button.y, x, y);
    pointer_queue_.buttons(x, y, down ? before | bit : before & ~bit, e.button.timestamp);
    return true;
}

bool WindowHost::handle(const SDL_Event& e) {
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
            handle_motion(e);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return handle_button(e);
        case SDL_MOUSEWHEEL:
            // Ctrl with the wheel magnifies; the editor has no use for the wheel.
            if ((SDL_GetModState() & KMOD_CTRL) && e.wheel.y != 0) {
                const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                zoom_by(y > 0 ? 1 : -1);
            }
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) place_picture();
            force_present_ = true;
            return false;
        default:
            return false;
    }
}

// The texture is the window's output pixel for pixel: the host scales the
// surface itself, by the same arithmetic that maps the pointer back, so what
// a window pixel shows is what a click there reaches on every renderer.
bool WindowHost::texture_fits_output() {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
    if (texture_ && ow == texture_w_ && oh == texture_h_) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ow, oh);
    texture_w_ = texture_ ? ow : 0;
    texture_h_ = texture_ ? oh : 0;
    return texture_ != nullptr;
}

void WindowHost::draw_window_pixels(uint8_t* out, int pitch, bool pointer_shown) {
    const int ow = texture_w_, oh = texture_h_;
    const PictureRect& r = picture_;
    const PictureRect wr = work_rect(r);
    // The surface column and row of every window column and row, through
    // the magnifier (inside the work area's rectangle) and without it.
    std::vector<int> col(ow), col_work(ow), row(oh), row_work(oh);
    int x = 0, y = 0;
    for (int wx = 0; wx < ow; ++wx) {
        window_to_surface(r, wx, r.y, col[wx], y);
        window_to_surface(r, view_, wx, wr.y, col_work[wx], y);
    }
    for (int wy = 0; wy < oh; ++wy) {
        window_to_surface(r, r.x, wy, x, row[wy]);
        window_to_surface(r, view_, wr.x, wy, x, row_work[wy]);
    }
    uint32_t lut[16];
    for (int i = 0; i < 16; ++i) lut[i] = argb(i);
    const uint8_t* mem = gfx::memory();
    const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, ow);
    const int wx0 = std::max(wr.x, x0), wx1 = std::min(wr.x + wr.w, x1);
    for (int wy = 0; wy < oh; ++wy) {
        auto* line = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(wy) * pitch);
        std::fill(line, line + ow, 0xFF000000u);
        if (wy < r.y || wy >= r.y + r.h) continue;
        const uint8_t* src = mem + static_cast<size_t>(row[wy]) * gfx::WIDTH;
        for (int wx = x0; wx < x1; ++wx) line[wx] = lut[src[col[wx]] & 15];
        if (view_.zoom <= 1 || wy < wr.y || wy >= wr.y + wr.h) continue;
        const uint8_t* work = mem + static_cast<size_t>(row_work[wy]) * gfx::WIDTH;
        for (int wx = wx0; wx < wx1; ++wx) line[wx] = lut[work[col_work[wx]] & 15];
    }
    if (!pointer_shown) return;
    // The pointer at the picture's scale wherever the magnifier puts its
    // place (not magnified), cut at the picture's edge.
    int ax = 0, ay = 0;
    surface_corner(r, view_, mouse_driver_x(), mouse_driver_y(), ax, ay);
    const int aw = std::max(1, int(std::lround(ARROW_W * double(r.w) / gfx::WIDTH)));
    const int ah = std::max(1, int(std::lround(ARROW_H * double(r.h) / gfx::HEIGHT)));
    for (int oy = 0; oy < ah; ++oy) {
        const int wy = ay + oy;
        if (wy < std::max(r.y, 0) || wy >= std::min(r.y + r.h, oh)) continue;
        auto* line = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(wy) * pitch);
        const char* cells = ARROW[oy * ARROW_H / ah];
        for (int ox = 0; ox < aw; ++ox) {
            const int wx = ax + ox;
            const char c = cells[ox * ARROW_W / aw];
            if (c == ' ' || wx < x0 || wx >= x1) continue;
            line[wx] = lut[c == 'X' ? 0 : 15];
        }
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

    if (!texture_fits_output()) return;
    void* raw = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &raw, &pitch) != 0) return;
    const bool shown = mouse_pointer_shown();
    const int px = mouse_driver_x(), py = mouse_driver_y();
    draw_window_pixels(static_cast<uint8_t*>(raw), pitch, shown);
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);

    ++presents_;
    last_present_ms_ = now;
    presented_generation_ = gfx::picture_generation();
    presented_pointer_ = shown;
    presented_x_ = px;
    presented_y_ = py;
    force_present_ = false;
}

void WindowHost::poll(PollKind kind) {
    bool input = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) input |= handle(e);
    keyboard_set_shift_flags(flags_of(static_cast<Uint16>(SDL_GetModState())));
    warp_if_pending();
    pointer_queue_.deliver(kind == PollKind::PointerRead, SDL_GetTicks());
    present_if_due();

    // The editor polls in loops; when nothing came in, nothing is buffered
    // and it drew nothing since the last poll, it is idle: wait for an event
    // (or the next frame if one is due) instead of spinning.
    bool drew = gfx::picture_generation() != polled_generation_;
    polled_generation_ = gfx::picture_generation();
    if (input || drew || !keyboard_empty() || !pointer_queue_.empty()) return;
    int wait = IDLE_WAIT_MS;
    if (picture_dirty()) {
        uint32_t since = SDL_GetTicks() - last_present_ms_;
        wait = since >= FRAME_MS ? 0 : std::min<int>(wait, FRAME_MS - since);
    }
    if (SDL_WaitEventTimeout(&e, wait)) {
        handle(e);
        while (SDL_PollEvent(&e)) handle(e);
        keyboard_set_shift_flags(flags_of(static_cast<Uint16>(SDL_GetModState())));
        warp_if_pending();
        pointer_queue_.deliver(false, SDL_GetTicks());
    }
    present_if_due();
}

bool WindowHost::request_quit() {
    post_quit_event();
    return true;
}

#include "platform/host_window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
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

}  // namespace

WindowHost::WindowHost(int scale) : scale_(scale) {}

WindowHost::~WindowHost() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool WindowHost::open(std::string* error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("no display for the window (") + SDL_GetError() + ")";
        return false;
    }
    if (scale_ <= 0) {
        SDL_Rect usable;
        scale_ = 1;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale_ = std::max(1, std::min(usable.w / gfx::WIDTH, usable.h / gfx::HEIGHT));
    }
    window_ = SDL_CreateWindow("glyphed", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               gfx::WIDTH * scale_, gfx::HEIGHT * scale_, SDL_WINDOW_SHOWN);
    if (!window_) {
        if (error) *error = std::string("cannot open a window (") + SDL_GetError() + ")";
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_) {
        SDL_RenderSetLogicalSize(renderer_, gfx::WIDTH, gfx::HEIGHT);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, gfx::WIDTH, gfx::HEIGHT);
    }
    if (!renderer_ || !texture_) {
        if (error) *error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
        return false;
    }
    watch_display_connection();
    // The pointer is drawn by the host while the driver shows it.
    if (mouse_device().present) SDL_ShowCursor(SDL_DISABLE);

    // The bell: silent when there is no audio device.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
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
        if (audio_) SDL_PauseAudioDevice(audio_, 0);
    }
    SDL_ClearError();
    return true;
}

void WindowHost::bell() {
    if (!audio_) return;
    // Rings that pile up beyond a second are dropped rather than queued.
    if (SDL_GetQueuedAudioSize(audio_) > 22050 * 2) return;
    static const std::vector<int16_t> samples = beep_samples(22050);
    SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
}

void WindowHost::pointer_moved(int x, int y) {
    if (!window_ || fullscreen_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) return;
    SDL_WarpMouseInWindow(window_, x * scale_ + scale_ / 2, y * scale_ + scale_ / 2);
}

void WindowHost::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    force_present_ = true;
}

bool WindowHost::handle(const SDL_Event& e) {
    MouseDevice& m = mouse_device();
    switch (e.type) {
        case SDL_QUIT:
            // Closing the window is Alt+F4, so it goes through the exit question.
            keyboard_push(0x6B00);
            return true;
        case SDL_KEYDOWN: {
            const SDL_Keysym& k = e.key.keysym;
            bool alt = k.mod & KMOD_ALT;
            if (alt && (k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER)) {
                if (!e.key.repeat) toggle_fullscreen();
                return false;
            }
            keyboard_set_shift_flags(flags_of(k.mod));
            KeyStroke stroke;
            std::string base = base_of(k.scancode);
            if (base.empty() || !key_from_base(base, k.mod & KMOD_SHIFT, alt, stroke)) return false;
            keyboard_push(stroke.word);
            return true;
        }
        case SDL_KEYUP:
            keyboard_set_shift_flags(flags_of(e.key.keysym.mod));
            return false;
        case SDL_MOUSEMOTION:
            m.x = std::clamp(e.motion.x, 0, gfx::WIDTH - 1);
            m.y = std::clamp(e.motion.y, 0, gfx::HEIGHT - 1);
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
            m.x = std::clamp(e.button.x, 0, gfx::WIDTH - 1);
            m.y = std::clamp(e.button.y, 0, gfx::HEIGHT - 1);
            return true;
        }
        case SDL_WINDOWEVENT:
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

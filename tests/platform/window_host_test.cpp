// The window host under SDL's dummy (or offscreen) video driver, so the
// window path is built and run without a display; GLYPHED_INVISIBLE_WINDOW
// lets the host take a driver that shows nothing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <ctime>
#include <string>

#include "platform/host_window.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "support/editor_test.h"
#include "support/headless.h"

namespace {

class WindowHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        editor_test::reset_editor_state();
        // No audio device: the bell must stay silent, never fail.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        setenv("GLYPHED_INVISIBLE_WINDOW", "1", 1);
        setenv("XDG_STATE_HOME", state_.str().c_str(), 1);
        std::string error;
        for (const char* driver : {"dummy", "offscreen"}) {
            setenv("SDL_VIDEODRIVER", driver, 1);
            host_ = std::make_unique<WindowHost>(0);
            if (host_->open(&error)) break;
            host_.reset();
        }
        ASSERT_TRUE(host_) << error;
        set_host(host_.get());
    }
    void TearDown() override {
        set_host(nullptr);
        host_.reset();
    }
    static void push_key(SDL_Scancode code, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void push_text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        SDL_PushEvent(&e);
    }
    static void push_motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<WindowHost> host_;
    test_support::TempDir state_{"glyphed-window-state"};
};

TEST_F(WindowHostTest, ClosingTheWindowDeliversAltF4) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(bios_read_key(), 0x6B00);
    host_->bell();  // silent without an audio device
}

TEST_F(WindowHostTest, KeyEventsBecomeBiosWords) {
    // Printable keys come as text, in the character the layout gives: here
    // the US y key typing z, as on a German keyboard.
    push_key(SDL_SCANCODE_Y, 0);
    push_text("z");
    push_key(SDL_SCANCODE_EQUALS, KMOD_LSHIFT);
    push_text("+");
    push_key(SDL_SCANCODE_LEFTBRACKET, 0);  // a dead key: no text, no key
    push_text("\xC3\xA9");                  // no key of the editor gives it
    push_key(SDL_SCANCODE_KP_2, KMOD_LSHIFT);
    push_key(SDL_SCANCODE_KP_2, 0);
    push_text("2");  // the keypad's text with Num Lock on: the key went in already
    push_key(SDL_SCANCODE_F, KMOD_LALT);
    push_key(SDL_SCANCODE_RETURN, KMOD_LALT);  // fullscreen, no key
    push_key(SDL_SCANCODE_F11, 0);             // the square aspect, no key
    push_key(SDL_SCANCODE_PAGEDOWN, 0);
    push_key(SDL_SCANCODE_SPACE, 0);
    push_text(" ");
    EXPECT_EQ(bios_read_key(), 0x2C7A);
    EXPECT_EQ(bios_read_key(), 0x0D2B);
    EXPECT_EQ(bios_read_key(), 0x5032);
    EXPECT_EQ(bios_read_key(), 0x5000);
    EXPECT_EQ(bios_read_key(), 0x2100);
    EXPECT_EQ(bios_read_key(), 0x5100);
    EXPECT_EQ(bios_read_key(), 0x3920);
    EXPECT_TRUE(keyboard_empty());
    EXPECT_TRUE(host_->fullscreen());
    EXPECT_TRUE(host_->square());
}

TEST_F(WindowHostTest, PointerEventsReachTheDriverAndPicturesArePresented) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 300;
    e.button.y = 200;
    SDL_PushEvent(&e);
    uint16_t ax = 3, bx = 0, cx = 0, dx = 0;
    mouse_call(ax, bx, cx, dx);
    EXPECT_EQ(bx, 2);
    EXPECT_EQ(cx, 300);
    EXPECT_EQ(dx, 200);

    long before = host_->presents();
    gfx::set_colour(4);
    gfx::rectangle(gfx::RECT_FILL, 0, 0, 100, 100);
    SDL_Delay(20);  // past the frame interval
    console_key_ready();
    EXPECT_GT(host_->presents(), before);
    // The pointer is the host's: showing it never touches the surface.
    ax = 1;
    mouse_call(ax, bx, cx, dx);
    EXPECT_TRUE(mouse_pointer_shown());
    SDL_Delay(20);
    console_key_ready();
    EXPECT_EQ(gfx::physical_pixel(301, 201), 0);
}

TEST_F(WindowHostTest, IdlePollingSleepsInsteadOfSpinning) {
    for (int i = 0; i < 10; ++i) console_key_ready();  // settle start-up events
    std::clock_t cpu0 = std::clock();
    Uint32 wall0 = SDL_GetTicks();
    for (int i = 0; i < 10; ++i) console_key_ready();
    double cpu_ms = 1000.0 * (std::clock() - cpu0) / CLOCKS_PER_SEC;
    Uint32 wall_ms = SDL_GetTicks() - wall0;
    EXPECT_GE(wall_ms, 100u);          // the polls waited
    EXPECT_LT(cpu_ms, 0.5 * wall_ms);  // and did not burn the time
}

TEST_F(WindowHostTest, ThePictureFillsTheWindowAndThePointerMapsThroughIt) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 1366, 705);
    console_key_ready();
    EXPECT_EQ(host_->picture(), (PictureRect{213, 0, 940, 705}));
    push_motion(213 + 939, 704);
    console_key_ready();
    EXPECT_EQ(mouse_device().x, 639);
    EXPECT_EQ(mouse_device().y, 479);
    push_motion(100, 300);  // left of the picture
    console_key_ready();
    EXPECT_EQ(mouse_device().x, 0);
    EXPECT_EQ(mouse_device().y, 300 * 480 / 705);

    // F11: the window takes its first size with the square aspect (at scale 1
    // on the dummy driver's 1024 x 768), and a larger one stretches it too.
    push_key(SDL_SCANCODE_F11, 0);
    console_key_ready();
    EXPECT_EQ(host_->picture(), (PictureRect{0, 0, 640, 559}));
    SDL_SetWindowSize(window, 1366, 705);
    console_key_ready();
    EXPECT_EQ(host_->picture(), (PictureRect{279, 0, 808, 705}));
    push_motion(279 + 807, 704);
    console_key_ready();
    EXPECT_EQ(mouse_device().x, 639);
    EXPECT_EQ(mouse_device().y, 479);
}

TEST_F(WindowHostTest, AudioOpensAtTheFirstBellAndSaysNothingWithoutASoundCard) {
    EXPECT_FALSE(host_->audio_tried());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // ALSA with no card would print its own lines on standard error.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::testing::internal::CaptureStderr();
    host_->bell();
    host_->bell();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(host_->audio_tried());
    EXPECT_EQ(said.find("ALSA"), std::string::npos) << said;
}

// The picture's rectangle, and the pointer mapped through it both ways.
TEST(PictureRect, FillsAtTheLargestScaleOrTheForcedOne) {
    struct Case {
        int w, h, scale;
        bool square;
        PictureRect r;
    };
    const Case cases[] = {
        {640, 480, 0, false, {0, 0, 640, 480}},         {1280, 960, 0, false, {0, 0, 1280, 960}},
        {1366, 705, 0, false, {213, 0, 940, 705}},  // fractional
        {1366, 705, 1, false, {363, 112, 640, 480}},    {1000, 1000, 0, false, {0, 125, 1000, 750}},
        {640, 480, 0, true, {45, 0, 550, 480}},         {1366, 768, 1, true, {363, 104, 640, 559}},
        {300, 200, 3, false, {-810, -620, 1920, 1440}},  // forced, larger than the window
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_rect(c.w, c.h, c.scale, c.square), c.r)
            << c.w << "x" << c.h << " scale " << c.scale << (c.square ? " square" : "");

    int w = 0, h = 0;
    const int sizes[][6] = {
        // screen w, h, scale, square, window w, h
        {1366, 741, 0, 0, 640, 480},    {1920, 1053, 0, 0, 1280, 960}, {1920, 1053, 0, 1, 640, 559},
        {3840, 2100, 0, 1, 1920, 1676}, {800, 400, 0, 0, 533, 400},    {1366, 741, 2, 0, 1280, 960},
    };
    for (const auto& z : sizes) {
        initial_window_size(z[0], z[1], z[2], z[3] != 0, w, h);
        EXPECT_EQ(w, z[4]) << z[0] << "x" << z[1];
        EXPECT_EQ(h, z[5]) << z[0] << "x" << z[1];
    }
}

TEST(PictureRect, EverySurfacePixelComesBackFromItsWarp) {
    for (const PictureRect& r : {picture_rect(940, 705, 0, false), picture_rect(1366, 768, 0, true),
                                 picture_rect(1280, 960, 0, false)}) {
        for (int y = 0; y < gfx::HEIGHT; ++y)
            for (int x = 0; x < gfx::WIDTH; ++x) {
                int wx = 0, wy = 0, bx = 0, by = 0;
                surface_to_window(r, x, y, wx, wy);
                window_to_surface(r, wx, wy, bx, by);
                ASSERT_EQ(bx, x) << r.w << "x" << r.h << " at " << x << "," << y;
                ASSERT_EQ(by, y) << r.w << "x" << r.h << " at " << x << "," << y;
            }
        // The picture's corners are the surface's.
        int x = 0, y = 0;
        window_to_surface(r, r.x + r.w - 1, r.y + r.h - 1, x, y);
        EXPECT_EQ(x, 639);
        EXPECT_EQ(y, 479);
        window_to_surface(r, r.x, r.y, x, y);
        EXPECT_EQ(x + y, 0);
    }
}

}  // namespace

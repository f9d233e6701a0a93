// The window host under SDL's dummy (or offscreen) video driver, so the
// window path is built and run without a display; GLYPHED_INVISIBLE_WINDOW
// lets the host take a driver that shows nothing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <ctime>
#include <vector>
#include <string>

#include "platform/host_window.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "render/raster.h"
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
    static void push_button(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    // One pointer read: buttons, x, y.
    static std::array<int, 3> read_pointer() {
        uint16_t ax = 3, bx = 0, cx = 0, dx = 0;
        mouse_call(ax, bx, cx, dx);
        return {bx, cx, dx};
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

// Clicks that come and go between two reads of the driver: every change
// reaches a read of its own, in order, where it was made; keyboard polls in
// between take none of them.
TEST_F(WindowHostTest, EveryButtonChangeReachesAReadOfItsOwn) {
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 50);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 50);
    push_motion(30, 60);
    push_motion(40, 70);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 40, 70);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 41, 71);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 42, 72);
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 43, 73);
    console_key_ready();
    console_key_ready();
    const std::vector<std::array<int, 3>> reads = {
        {1, 10, 50}, {0, 10, 50}, {2, 40, 70}, {3, 41, 71}, {1, 42, 72}, {0, 43, 73}, {0, 43, 73},
    };
    for (const auto& want : reads) EXPECT_EQ(read_pointer(), want);
    // Motion alone goes at any poll.
    push_motion(100, 120);
    console_key_ready();
    EXPECT_EQ(mouse_device().x, 100);
    EXPECT_EQ(mouse_device().y, 120);
}

// Ctrl with "=" / "-" / "0" and the arrows, and the middle button's drag,
// change what the window shows, never the surface, and reach the editor as
// no key.
TEST_F(WindowHostTest, TheMagnifierKeysZoomAndPan) {
    const std::vector<std::pair<SDL_Scancode, WorkView>> steps = {
        {SDL_SCANCODE_EQUALS, {2, 128, 150}}, {SDL_SCANCODE_EQUALS, {4, 192, 205}},
        {SDL_SCANCODE_EQUALS, {8, 224, 233}}, {SDL_SCANCODE_EQUALS, {8, 224, 233}},
        {SDL_SCANCODE_RIGHT, {8, 240, 233}},  {SDL_SCANCODE_UP, {8, 240, 220}},
        {SDL_SCANCODE_MINUS, {4, 208, 192}},  {SDL_SCANCODE_LEFT, {4, 176, 192}},
        {SDL_SCANCODE_0, {1, 0, 40}},         {SDL_SCANCODE_LEFT, {1, 0, 40}},
    };
    const long before = gfx::picture_generation();
    for (const auto& [code, view] : steps) {
        push_key(code, KMOD_LCTRL);
        console_key_ready();
        EXPECT_EQ(host_->view(), view) << "scancode " << code;
    }
    EXPECT_TRUE(keyboard_empty());
    EXPECT_EQ(gfx::picture_generation(), before);
    // A drag with the middle button: the picture follows the hand, a
    // quarter of the distance in surface pixels at 4 times.
    push_key(SDL_SCANCODE_EQUALS, KMOD_LCTRL);
    push_key(SDL_SCANCODE_EQUALS, KMOD_LCTRL);
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 300, 300);
    push_motion(236, 344);
    console_key_ready();
    EXPECT_EQ(host_->view(), (WorkView{4, 208, 194}));
    push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 236, 344);
    push_motion(100, 100);
    console_key_ready();
    EXPECT_EQ(host_->view(), (WorkView{4, 208, 194}));
    EXPECT_EQ(read_pointer()[0], 0);  // the middle button is no button of the driver's
    push_key(SDL_SCANCODE_0, KMOD_LCTRL);
    // The view stays inside the work area.
    for (int i = 0; i < 3; ++i) push_key(SDL_SCANCODE_EQUALS, KMOD_LCTRL);
    for (int i = 0; i < 40; ++i) push_key(SDL_SCANCODE_RIGHT, KMOD_LCTRL);
    for (int i = 0; i < 40; ++i) push_key(SDL_SCANCODE_DOWN, KMOD_LCTRL);
    console_key_ready();
    EXPECT_EQ(host_->view(), (WorkView{8, 448, 425}));
}

// At every zoom and window size, what the window shows at a pixel is the
// surface pixel a click there reaches: the presented picture is read back
// with the surface painted in stripes of x (then y) modulo 16, and clicks
// land on the grid point of the pixel shown under them.
TEST_F(WindowHostTest, MagnifiedPictureAndPointerAgree) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    for (const auto& [w, h] : {std::pair{640, 480}, {1366, 705}}) {
        SDL_SetWindowSize(window, w, h);
        push_key(SDL_SCANCODE_0, KMOD_LCTRL);
        console_key_ready();
        for (int zoom = 1; zoom <= 8; zoom *= 2) {
            if (zoom > 1) push_key(SDL_SCANCODE_EQUALS, KMOD_LCTRL);
            push_key(SDL_SCANCODE_RIGHT, KMOD_LCTRL);
            console_key_ready();
            const WorkView view = host_->view();
            ASSERT_EQ(view.zoom, zoom);
            const PictureRect r = host_->picture();
            const PictureRect wr = work_rect(r);
            gfx::set_origin(0, 0);
            gfx::set_viewport(0, 0, gfx::WIDTH - 1, gfx::HEIGHT - 1);
            for (int axis = 0; axis < 2; ++axis) {
                for (int i = 0; i < (axis == 0 ? gfx::WIDTH : gfx::HEIGHT); ++i) {
                    gfx::set_colour(i % 16);
                    if (axis == 0)
                        gfx::rectangle(gfx::RECT_FILL, i, 0, i, gfx::HEIGHT - 1);
                    else
                        gfx::rectangle(gfx::RECT_FILL, 0, i, gfx::WIDTH - 1, i);
                }
                SDL_Delay(20);
                console_key_ready();
                std::vector<uint32_t> shown(size_t(wr.w) * wr.h);
                const SDL_Rect area{wr.x, wr.y, wr.w, wr.h};
                ASSERT_EQ(SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888,
                                               shown.data(), wr.w * 4),
                          0)
                    << SDL_GetError();
                int wrong = 0;
                for (int wy = wr.y; wy < wr.y + wr.h; ++wy)
                    for (int wx = wr.x; wx < wr.x + wr.w; ++wx) {
                        int sx = 0, sy = 0;
                        window_to_surface(r, view, wx, wy, sx, sy);
                        const gfx::Rgb& c = gfx::VGA_PALETTE[(axis == 0 ? sx : sy) % 16];
                        const uint32_t want = 0xFF000000u | c.r << 16 | c.g << 8 | c.b;
                        wrong += shown[size_t(wy - wr.y) * wr.w + (wx - wr.x)] != want;
                    }
                EXPECT_EQ(wrong, 0) << w << "x" << h << " zoom " << zoom << " axis " << axis;
            }
            // Clicks at the view's corners and middle.
            for (const auto& [sx, sy] : {std::pair{view.x, view.y},
                                         {view.x + view.w() - 1, view.y + view.h() - 1},
                                         {view.x + view.w() / 2, view.y + view.h() / 3}}) {
                int wx = 0, wy = 0;
                surface_to_window(r, view, sx, sy, wx, wy);
                push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, wx, wy);
                push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, wx, wy);
                EXPECT_EQ(read_pointer(), (std::array<int, 3>{1, sx, sy}));
                EXPECT_EQ(read_pointer()[0], 0);
            }
        }
    }
}

// The pure arithmetic of the magnifier: the pixel under the pointer stays
// under it as the zoom changes, and every pixel of the view comes back from
// its warp.
TEST(Magnifier, ZoomKeepsThePixelUnderThePointerAndWarpsComeBack) {
    for (const PictureRect& r :
         {picture_rect(640, 480, 0, false), picture_rect(1366, 705, 0, false),
          picture_rect(1366, 768, 0, true)}) {
        WorkView v;
        const PictureRect wr = work_rect(r);
        const int wx = wr.x + wr.w / 3, wy = wr.y + wr.h / 2;
        int sx0 = 0, sy0 = 0;
        window_to_surface(r, v, wx, wy, sx0, sy0);
        for (int zoom : {2, 4, 8, 4, 1}) {
            v = zoomed(r, v, zoom, wx, wy);
            int sx = 0, sy = 0;
            window_to_surface(r, v, wx, wy, sx, sy);
            EXPECT_EQ(sx, sx0) << r.w << "x" << r.h << " zoom " << zoom;
            EXPECT_EQ(sy, sy0) << r.w << "x" << r.h << " zoom " << zoom;
            for (int y = v.y; y < v.y + v.h(); ++y)
                for (int x = v.x; x < v.x + v.w(); ++x) {
                    int px = 0, py = 0, bx = 0, by = 0;
                    surface_to_window(r, v, x, y, px, py);
                    window_to_surface(r, v, px, py, bx, by);
                    ASSERT_EQ(bx, x) << r.w << "x" << r.h << " zoom " << zoom;
                    ASSERT_EQ(by, y) << r.w << "x" << r.h << " zoom " << zoom;
                }
        }
        // The panel and the menu bar are never magnified.
        v = zoomed(r, WorkView{}, 8, wx, wy);
        int x = 0, y = 0;
        window_to_surface(r, v, r.x + r.w - 1, r.y, x, y);
        EXPECT_EQ(x, 639);
        EXPECT_EQ(y, 0);
        // A pixel brought into view by the least move.
        const WorkView s = showing(v, 0, 479);
        EXPECT_TRUE(s.shows(0, 479));
        EXPECT_EQ(s.zoom, 8);
    }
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

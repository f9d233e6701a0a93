// The window host under SDL's dummy (or offscreen) video driver, so the
// window path is built and run without a display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <ctime>

#include "platform/host_window.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/surface.h"
#include "support/editor_test.h"

namespace {

class WindowHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        editor_test::reset_editor_state();
        // No audio device: the bell must stay silent, never fail.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        std::string error;
        for (const char* driver : {"dummy", "offscreen"}) {
            setenv("SDL_VIDEODRIVER", driver, 1);
            host_ = std::make_unique<WindowHost>(1);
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
    std::unique_ptr<WindowHost> host_;
};

TEST_F(WindowHostTest, ClosingTheWindowDeliversAltF4) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(bios_read_key(), 0x6B00);
    host_->bell();  // silent without an audio device
}

TEST_F(WindowHostTest, KeyEventsBecomeBiosWords) {
    push_key(SDL_SCANCODE_Q, 0);
    push_key(SDL_SCANCODE_EQUALS, KMOD_LSHIFT);
    push_key(SDL_SCANCODE_KP_2, KMOD_LSHIFT);
    push_key(SDL_SCANCODE_KP_2, 0);
    push_key(SDL_SCANCODE_F, KMOD_LALT);
    push_key(SDL_SCANCODE_RETURN, KMOD_LALT);  // fullscreen, no key
    push_key(SDL_SCANCODE_PAGEDOWN, 0);
    EXPECT_EQ(bios_read_key(), 0x1071);
    EXPECT_EQ(bios_read_key(), 0x0D2B);
    EXPECT_EQ(bios_read_key(), 0x5032);
    EXPECT_EQ(bios_read_key(), 0x5000);
    EXPECT_EQ(bios_read_key(), 0x2100);
    EXPECT_EQ(bios_read_key(), 0x5100);
    EXPECT_TRUE(host_->fullscreen());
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

}  // namespace

// The window host: the surface in an SDL2 window at an integer scale, the
// pointer drawn over the picture while the driver shows it, SDL key and
// mouse events turned into BIOS key words and the mouse device state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

class WindowHost : public Host {
  public:
    explicit WindowHost(int scale = 0);  // 0: the largest scale that fits
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window (and the audio device when there is one); false with
    // a reason when there is no display.
    bool open(std::string* error);

    void poll(PollKind kind) override;
    void bell() override;
    void pointer_moved(int x, int y) override;
    // A quit signal: SDL's quit event, as the window's close button.
    bool request_quit() override;

    int scale() const { return scale_; }
    long presents() const { return presents_; }
    bool fullscreen() const { return fullscreen_; }

  private:
    bool handle(const SDL_Event& e);  // true when it brought input
    void present_if_due();
    bool picture_dirty() const;
    void toggle_fullscreen();

    int scale_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    uint32_t audio_ = 0;
    bool fullscreen_ = false;
    long presents_ = 0;
    uint64_t presented_generation_ = 0;
    bool presented_pointer_ = false;
    int presented_x_ = -1, presented_y_ = -1;
    uint32_t last_present_ms_ = 0;
    uint64_t polled_generation_ = 0;
    bool force_present_ = true;
};

// The window host: the surface in a resizable SDL2 window, the pointer drawn
// over the picture while the driver shows it, SDL key, text and mouse events
// turned into BIOS key words and the mouse device state.
//
// The picture fills the window at the largest scale that fits (nearest
// neighbour; the window opens at the largest whole scale that fits the
// screen), or at a forced scale. With the square aspect it is stretched
// vertically so a cell of the 256 x 256 grid (2 x 440/256 pixels of the
// surface) is square. Window pixels map back to surface pixels through the
// picture's rectangle, for pointer events and for the driver's warps.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

// Where the picture lies in a window (window pixels).
struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PictureRect&) const = default;
};
// Vertical stretch of the square aspect: the grid's 512 x 440 becomes square.
constexpr double SQUARE_STRETCH = 512.0 / 440.0;
// The picture in a window of width x height: at `scale` when it is above 0,
// else the largest that fits; centred.
PictureRect picture_rect(int width, int height, int scale, bool square);
// A window pixel as the surface pixel under it (clamped to the surface), and
// a surface pixel as the window pixel at its centre.
void window_to_surface(const PictureRect& r, int wx, int wy, int& x, int& y);
void surface_to_window(const PictureRect& r, int x, int y, int& wx, int& wy);
// The window's first size on a screen area of width x height: the largest
// whole scale that fits, or a smaller one when not even 1 does.
void initial_window_size(int width, int height, int scale, bool square, int& w, int& h);

class WindowHost : public Host {
  public:
    // scale 0: the picture fills the window; square: the square aspect.
    explicit WindowHost(int scale = 0, bool square = false);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window; false with a reason when there is no display, or the
    // video driver shows nothing (SDL's dummy and offscreen drivers are
    // taken only when GLYPHED_INVISIBLE_WINDOW is set, as tests do).
    bool open(std::string* error);

    void poll(PollKind kind) override;
    // Opens the audio device at the first ring; silent without one.
    void bell() override;
    void pointer_moved(int x, int y) override;
    // A quit signal: SDL's quit event, as the window's close button.
    bool request_quit() override;

    long presents() const { return presents_; }
    bool fullscreen() const { return fullscreen_; }
    bool square() const { return square_; }
    bool audio_tried() const { return audio_tried_; }
    const PictureRect& picture() const { return picture_; }

  private:
    bool handle(const SDL_Event& e);  // true when it brought input
    bool handle_key(const SDL_Event& e);
    bool handle_text(const SDL_Event& e);
    void pointer_at(int wx, int wy);
    void present_if_due();
    bool picture_dirty() const;
    void place_picture();
    void toggle_fullscreen();
    void toggle_square();
    bool cover_screen(bool on);
    void open_audio();

    int scale_;
    bool square_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    PictureRect picture_;
    double pointer_ratio_x_ = 1, pointer_ratio_y_ = 1;  // output pixels per window pixel
    uint32_t audio_ = 0;
    bool audio_tried_ = false;
    bool fullscreen_ = false;
    bool covering_ = false;  // fullscreen by a borderless window over the screen
    int windowed_x_ = 0, windowed_y_ = 0, windowed_w_ = 0, windowed_h_ = 0;
    bool text_expected_ = false;  // the last key down gives its character as text
    long presents_ = 0;
    uint64_t presented_generation_ = 0;
    bool presented_pointer_ = false;
    int presented_x_ = -1, presented_y_ = -1;
    uint32_t last_present_ms_ = 0;
    uint64_t polled_generation_ = 0;
    bool force_present_ = true;
};

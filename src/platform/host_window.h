// The window host: the surface in a resizable SDL2 window, the pointer drawn
// over the picture while the driver shows it, SDL key, text and mouse events
// turned into BIOS key words and the mouse device state.
//
// The picture fills the window at the largest scale that fits (nearest
// neighbour; the window opens at the largest whole scale that fits the
// screen), or at a forced scale (platform/window_picture.h). Window pixels
// map back to surface pixels through the picture's rectangle and the
// magnifier, for pointer events and for the driver's warps. Button changes
// are queued so that each reaches a pointer read of its own
// (platform/pointer_queue.h).
//
// Keys of the host: Ctrl with "=" / "-" (or the wheel) magnifies the work
// area 2, 4 and 8 times around the pointer, Ctrl+0 goes back, Ctrl with the
// arrows (or a drag with the middle button) moves the magnified part.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/pointer_queue.h"
#include "platform/window_picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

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
    const WorkView& view() const { return view_; }

  private:
    bool handle(const SDL_Event& e);  // true when it brought input
    bool handle_key(const SDL_Event& e);
    bool handle_text(const SDL_Event& e);
    // The surface pixel under window position (wx, wy) (window coordinates,
    // before the output's pixel ratio).
    void surface_at(int wx, int wy, int& x, int& y) const;
    void pointer_over_new_pixel();
    bool handle_view_key(const SDL_Event& e);
    bool handle_button(const SDL_Event& e);
    void handle_motion(const SDL_Event& e);
    void set_view(const WorkView& v);
    void zoom_by(int step);  // +1 in, -1 out, around the pointer
    void warp_if_pending();
    void present_if_due();
    bool texture_fits_output();
    void draw_window_pixels(uint8_t* out, int pitch, bool pointer_shown);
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
    int texture_w_ = 0, texture_h_ = 0;
    PictureRect picture_;
    WorkView view_;
    PointerQueue pointer_queue_;
    // A warp asked for while the window had neither focus nor the pointer:
    // done as soon as it has one of them.
    bool warp_pending_ = false;
    // The middle button's drag: where it started and the view then.
    bool panning_ = false;
    int pan_x_ = 0, pan_y_ = 0;
    WorkView pan_view_;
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

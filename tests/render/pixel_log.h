// Records every pixel plot_point receives while a PixelLog is alive.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "render/raster.h"

struct Pixel {
    int16_t x, y, mode;
    bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << p.x << "," << p.y << " m" << p.mode << ")";
}

class PixelLog {
  public:
    PixelLog() : outer_(active()), outer_observer_(plot_observer) {
        active() = &pixels;
        plot_observer = [](int16_t x, int16_t y, int16_t mode) {
            active()->push_back({x, y, mode});
        };
    }
    // Logs nest: the innermost one records, the outer one resumes after it.
    ~PixelLog() {
        plot_observer = outer_observer_;
        active() = outer_;
    }
    PixelLog(const PixelLog&) = delete;
    PixelLog& operator=(const PixelLog&) = delete;

    // Takes the pixels recorded so far and starts afresh.
    std::vector<Pixel> take() {
        std::vector<Pixel> out;
        out.swap(pixels);
        return out;
    }

    std::vector<Pixel> pixels;

  private:
    std::vector<Pixel>* outer_;
    PlotObserver outer_observer_;
    static std::vector<Pixel>*& active() {
        static std::vector<Pixel>* log = nullptr;
        return log;
    }
};

// The pixels the rasteriser emits for one straight line.
inline std::vector<Pixel> line_pixels(int16_t x0, int16_t y0, int16_t x1, int16_t y1,
                                      int16_t mode) {
    PixelLog log;
    draw_line_segment(x0, y0, x1, y1, mode);
    return log.take();
}

struct Piece {
    int16_t x0, y0, x1, y1;
};

// The pixels of a chain of straight pieces drawn one after the other.
inline std::vector<Pixel> pieces_pixels(const std::vector<Piece>& pieces, int16_t mode) {
    PixelLog log;
    for (const Piece& p : pieces) draw_line_segment(p.x0, p.y0, p.x1, p.y1, mode);
    return log.take();
}

#include "platform/png_shot.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/checked_open.h"
#include "platform/surface.h"

bool write_screen_png(const std::string& path, std::string* error) {
    std::string reason;
    FILE* f = create_checked(path, reason);
    if (!f) {
        if (error) *error = "cannot write " + path + ": " + reason;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        if (error) *error = "cannot write " + path + ": PNG encoding failed";
        return false;
    }
    png_init_io(png, f);
    // Sixteen colours: four bits a pixel, packed by libpng from the screen's
    // bytes, half the data to compress.
    png_set_IHDR(png, info, gfx::WIDTH, gfx::HEIGHT, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_SPEED);
    // Shots are read by scripts and tests: the fastest deflate level; every
    // index is a colour number below 16, so libpng need not check them.
    png_set_check_for_invalid_index(png, 0);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i].red = gfx::VGA_PALETTE[i].r;
        palette[i].green = gfx::VGA_PALETTE[i].g;
        palette[i].blue = gfx::VGA_PALETTE[i].b;
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_set_packing(png);
    const uint8_t* mem = gfx::memory();
    for (int y = 0; y < gfx::HEIGHT; ++y)
        png_write_row(png, const_cast<png_bytep>(mem + static_cast<size_t>(y) * gfx::WIDTH));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Drawing the pages of a sheet: as a grey raster at any resolution (for PNG
// and for the PDF's page images) and as SVG, the labels drawn from the
// installed fonts' outlines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontsource/installed_font.h"
#include "sheet/sheet_layout.h"

// The fonts the labels are drawn in: the first that has a character.
class label_fonts {
  public:
    // The installed CJK families Debian has, then general ones; those not
    // installed are left out.
    label_fonts();
    const installed_font* font_for(uint32_t code_point) const;

  private:
    std::vector<std::unique_ptr<installed_font>> fonts_;
};

struct page_raster {
    int width = 0, height = 0;
    double dpi = 0;
    std::vector<uint8_t> grey;  // rows top down, 255 white
};

// Page `page` (from 0) of the sheet at dpi dots per inch.
void render_sheet_page(const sheet_description& sheet, int page, double dpi,
                       const label_fonts& fonts, page_raster& out);

// The page as an SVG document in millimetres.
std::string sheet_page_svg(const sheet_description& sheet, int page, const label_fonts& fonts);

// The bytes of the files of the pages: a grey PNG of one page (its
// resolution recorded), a PDF of them all (each page an image at the
// raster's resolution).
std::string png_of_page(const page_raster& page);
std::string pdf_of_pages(const std::vector<page_raster>& pages);

// The text under the bottom finders: "glyphed sheet ID  page N/M".
std::string sheet_caption(const sheet_description& sheet, int page);

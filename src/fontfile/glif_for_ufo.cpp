/*
 * Makes a glyph's .glif text and its ink box together. When the listing reports finite numbers,
 * the box comes from the listed points; otherwise the document is built again with binary_256
 * numbers, given its vertical metrics, and the box is read from that text.
 */
#include "fontfile/glif_for_ufo.h"

#include "fontfile/cjk_metadata.h"
#include "fontfile/placed_documents.h"

std::string glif_placed_document_for_ufo(const std::vector<placed_contour>& outlines,
                                         const std::string& name, std::optional<uint32_t> unicode,
                                         int baseline_row, std::optional<glif_box>& ink) {
    std::vector<std::vector<glif_outline_point>> points;
    bool finite = true;
    std::string glif = glif_placed_document_listing(outlines, name, unicode, baseline_row,
                                                    baseline_row, points, finite);
    if (finite) {
        ink = outline_points_box(points);
        return glif;
    }
    // Text a reader may take otherwise ("nan", "inf"): read it back.
    glif = glif_with_vertical_metrics(
        glif_placed_document(outlines, name, unicode, baseline_row, glif_numbers::binary_256),
        baseline_row);
    ink = glif_ink_box(glif);
    return glif;
}

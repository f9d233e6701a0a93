// The room of the work contour: the buffers hold MAX_CONTOUR_BYTES; for a
// longer contour of the glyph the editing thread's three buffers grow to
// GROWN_CONTOUR_BYTES (the library's slots keep their 80 points).
#pragma once

// The work, undo and scratch contours moved into buffers of
// GROWN_CONTOUR_BYTES, their contents kept; drawing and measuring then take
// contours of that length. Nothing happens when they are there already.
void grow_work_contour();
// The most bytes the work contour holds now.
int work_contour_capacity();
// The most bytes the active contour may grow to: a contour of the glyph up
// to GROWN_CONTOUR_BYTES, any other MAX_CONTOUR_BYTES.
int active_contour_room();

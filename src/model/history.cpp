/*
 * Records the model as a row of states, with history.present naming the one that undo, redo and
 * commit work from. A commit compares the live model with that state and either appends a new
 * state or refreshes the view fields in place; undo and redo step the index and write the chosen
 * state back over the model. Pieces are held as shared pointers to constant data, so an unchanged
 * piece costs one pointer per state. history.bitmap is an unpacked copy of the present state's
 * bitmap and has to be renewed whenever a different bitmap becomes present.
 */
#include "model/history.h"

#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "model/glyph.h"
#include "model/model.h"
#include "model/work_room.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Shared = std::shared_ptr<const Bytes>;
using SharedContour = std::shared_ptr<const GlyphContour>;

// One recorded model. The glyph, library, lib_count and bitmap decide whether a step was made;
// lib_modified, the indices, cursor and loaded bytes are only carried along, and work counts only
// while the same contour stays active.
struct State {
    std::vector<SharedContour> glyph;
    Shared library;  // the slots' bytes
    Shared bitmap;   // glyph_bitmap, run-length coded
    Shared work;
    Shared loaded;
    int16_t lib_count = 0, lib_index = 0, lib_modified = 0;
    int16_t traced_index = 0, contour_source = SRC_LIBRARY;
    int16_t cur_point = 0, cur_x = 0, cur_y = 0;
};

struct History {
    std::deque<State> states;
    size_t present = 0;
    Bytes bitmap;  // glyph_bitmap as the present state has it, for the comparison
};
History history;

// (count, value) pairs, runs up to 255.
Bytes run_length(const uint8_t* p, size_t n) {
    Bytes out;
    for (size_t i = 0; i < n;) {
        // A count has to fit one byte, so 300 equal cells become the pairs (255, v) and (45, v).
        size_t j = i + 1;
        while (j < n && j - i < 255 && p[j] == p[i]) ++j;
        out.push_back(uint8_t(j - i));
        out.push_back(p[i]);
        i = j;
    }
    return out;
}

// Writes as many bytes as the counts add up to, with no check against the size of out; for the
// bitmap that is GLYPH_CELLS, the length run_length was given.
void expand(const Bytes& runs, uint8_t* out) {
    for (size_t i = 0; i + 1 < runs.size(); i += 2) {
        std::memset(out, runs[i + 1], runs[i]);
        out += runs[i];
    }
}

// The same bytes as before keep their shared copy.
Shared shared(const uint8_t* p, size_t n, const Shared& before) {
    // The first state has no predecessor, so before may be null. Testing n == 0 first keeps memcmp
    // from being called for empty pieces.
    if (before && before->size() == n && (n == 0 || std::memcmp(before->data(), p, n) == 0))
        return before;
    return std::make_shared<const Bytes>(p, p + n);
}

Bytes work_bytes() {
    const int16_t len = contours.work_len > 0 ? contours.work_len : 0;
    return Bytes(contours.work_contour, contours.work_contour + len);
}

// Comparing raw bytes works because control_point is 3 packed bytes without padding.
bool same_points(const GlyphContour& a, const GlyphContour& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * 3) == 0);
}

// Contour i of the glyph, shared with the previous state's contour at i or
// next to it (a contour added or deleted shifts the rest by one).
SharedContour shared_contour(size_t i, const std::vector<SharedContour>& before) {
    const GlyphContour& c = whole_glyph.contours[i];
    // After a deletion the old copy sits at i + 1, after an insertion at i - 1. For i = 0, i - 1
    // wraps to the largest size_t and fails the bounds test.
    for (size_t j : {i, i + 1, i - 1})
        if (j < before.size() && same_points(*before[j], c)) return before[j];
    return std::make_shared<const GlyphContour>(c);
}

// Each piece is compared with the copy s already holds, so s must carry the earlier work and
// loaded pointers, or null ones, on entry.
void take_view(State& s) {
    s.work = shared(contours.work_contour, size_t(contours.work_len > 0 ? contours.work_len : 0),
                    s.work);
    s.loaded = shared(loaded_contour.bytes, size_t(loaded_contour.len > 0 ? loaded_contour.len : 0),
                      s.loaded);
    s.lib_index = library.lib_index;
    s.lib_modified = library.lib_modified;
    s.traced_index = library.traced_index;
    s.contour_source = library.contour_source;
    s.cur_point = contours.cur_point;
    s.cur_x = contours.cur_x;
    s.cur_y = contours.cur_y;
}

State take_state(const State* before) {
    static const State none;
    const State& b = before ? *before : none;
    State s;
    for (size_t i = 0; i < whole_glyph.contours.size(); ++i)
        s.glyph.push_back(shared_contour(i, b.glyph));
    s.library = shared(library.stroke_library, sizeof library.stroke_library, b.library);
    s.lib_count = library.lib_count;
    // The comparison uses history.bitmap instead of unpacking the runs, so before has to be the
    // present state or null.
    s.bitmap = before && std::memcmp(history.bitmap.data(), glyph.glyph_bitmap, GLYPH_CELLS) == 0
                   ? b.bitmap
                   : std::make_shared<const Bytes>(run_length(glyph.glyph_bitmap, GLYPH_CELLS));
    // These give take_view something to share with; without them every step would copy both
    // contours anew.
    s.work = b.work;
    s.loaded = b.loaded;
    take_view(s);
    return s;
}

// Edits in the work contour show up here only once keep_work_contour_in_glyph has copied them into
// the glyph.
bool glyph_changed(const State& s) {
    if (s.glyph.size() != whole_glyph.contours.size()) return true;
    for (size_t i = 0; i < s.glyph.size(); ++i)
        if (!same_points(*s.glyph[i], whole_glyph.contours[i])) return true;
    return false;
}

bool changed_since(const State& s) {
    if (glyph_changed(s) || s.lib_count != library.lib_count ||
        std::memcmp(s.library->data(), library.stroke_library, sizeof library.stroke_library) !=
            0 ||
        std::memcmp(history.bitmap.data(), glyph.glyph_bitmap, GLYPH_CELLS) != 0)
        return true;
    // The same contour active with other points: an edit of it.
    const bool same_contour =
        s.contour_source == library.contour_source &&
        (s.contour_source == SRC_LIBRARY ? s.lib_index == library.lib_index
                                         : s.traced_index == library.traced_index);
    // With another contour active, different work bytes merely mean that it was loaded, so they
    // make no step.
    return same_contour && *s.work != work_bytes();
}

void keep_bitmap() { history.bitmap.assign(glyph.glyph_bitmap, glyph.glyph_bitmap + GLYPH_CELLS); }

// Overwrites the live model, including whatever changed since the last commit.
void apply(const State& s) {
    whole_glyph.contours.clear();
    for (const SharedContour& c : s.glyph) whole_glyph.contours.push_back(*c);
    std::memcpy(library.stroke_library, s.library->data(), sizeof library.stroke_library);
    library.lib_count = s.lib_count;
    library.lib_index = s.lib_index;
    library.lib_modified = s.lib_modified;
    // The count is not stored in a state, since it equals the number of contours.
    library.traced_count = int16_t(s.glyph.size());
    library.traced_index = s.traced_index;
    library.contour_source = s.contour_source;
    expand(*s.bitmap, glyph.glyph_bitmap);
    keep_bitmap();

    const size_t len = s.work->size();
    // A contour of the glyph may exceed the fixed buffers, and growing moves the pointer that the
    // copy writes through.
    if (len > size_t(work_contour_capacity())) grow_work_contour();
    if (len > 0) std::memcpy(contours.work_contour, s.work->data(), len);
    contours.work_len = int16_t(len);
    contours.cur_point = s.cur_point;
    contours.cur_x = s.cur_x;
    contours.cur_y = s.cur_y;
    // Otherwise the undo contour would still hold points belonging to the state just left.
    take_undo_copy();
    loaded_contour.len = int16_t(s.loaded->size());
    if (!s.loaded->empty()) std::memcpy(loaded_contour.bytes, s.loaded->data(), s.loaded->size());
}

}  // namespace

void history_reset() {
    keep_work_contour_in_glyph();
    history.states.clear();
    history.states.push_back(take_state(nullptr));
    history.present = 0;
    keep_bitmap();
}

void history_commit() {
    // On a first commit the reset records the model as it stands, so the comparison below finds
    // nothing changed and no step appears.
    if (history.states.empty()) history_reset();
    // The active contour's edits must be in the glyph before it is compared and recorded.
    keep_work_contour_in_glyph();
    State& present = history.states[history.present];
    if (!changed_since(present)) {
        take_view(present);
        return;
    }
    // Built before the deque changes, because it reads from present to share unchanged pieces.
    State next = take_state(&present);
    // With five states and present at 2, states 3 and 4 go and the new one becomes state 3.
    history.states.resize(history.present + 1);
    history.states.push_back(std::move(next));
    // HISTORY_STEPS steps lie between one more states: 1000 steps need 1001. Dropping the front
    // shifts all positions, so present is worked out afterwards.
    if (history.states.size() > HISTORY_STEPS + 1) history.states.pop_front();
    history.present = history.states.size() - 1;
    keep_bitmap();
}

bool history_undo() {
    if (history.states.empty() || history.present == 0) return false;
    apply(history.states[--history.present]);
    return true;
}

bool history_redo() {
    // Adding to the left side instead of subtracting from size() keeps an empty history from
    // wrapping around.
    if (history.present + 1 >= history.states.size()) return false;
    apply(history.states[++history.present]);
    return true;
}

size_t history_undo_steps() { return history.states.empty() ? 0 : history.present; }

size_t history_redo_steps() {
    return history.states.empty() ? 0 : history.states.size() - 1 - history.present;
}

size_t history_bytes() {
    std::set<const void*> counted;
    size_t total = history.bitmap.capacity() + history.states.size() * sizeof(State);
    // Pieces are told apart by address, so one shared by fifty states adds its size once.
    auto count = [&](const void* p, size_t n) {
        if (p && counted.insert(p).second) total += n;
    };
    for (const State& s : history.states) {
        total += s.glyph.capacity() * sizeof(SharedContour);
        for (const SharedContour& c : s.glyph) count(c.get(), c->capacity() * 3 + 32);
        for (const Shared* b : {&s.library, &s.bitmap, &s.work, &s.loaded})
            count(b->get(), (*b)->capacity() + 32);
    }
    return total;
}

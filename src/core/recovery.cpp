/*
 * Turns the editor's model into one block of bytes and back again. Encoding appends the payload
 * field by field and fills in the header last, because length and checksum cover the finished
 * payload. Decoding checks the header, then walks the payload in the same order with a bounded
 * reader and collects the values in a snapshot, so the model stays untouched until the separate
 * apply step copies that snapshot in. Writer, reader and the size limit each spell out the layout
 * by hand, so a new field has to be added to all three in the same place.
 */
#include "core/recovery.h"

#include <zlib.h>

#include <cstring>

#include "model/glyph.h"
#include "model/work_room.h"

namespace {
constexpr char MAGIC[8] = {'G', 'L', 'Y', 'P', 'H', 'R', 'E', 'C'};
// Version 2 adds the whole glyph; a file of version 1 is read without it.
constexpr uint16_t VERSION = 2;
constexpr uint16_t VERSION_WITHOUT_GLYPH = 1;
constexpr size_t HEADER_SIZE = 20;
// The seven 16-bit values in front of the library; the four that follow it are the separate 8 in
// recovery_file_max_size.
constexpr size_t SCALARS = 7 * 2;
constexpr size_t LIBRARY_BYTES = size_t(LIBRARY_SLOTS) * SLOT_SIZE;

// Keeps the low 16 bits, low byte first. A negative value survives the trip: -1 is stored as FF FF
// and Reader::i16 turns it back into -1.
void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads the payload front to back; every read checks the room left.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool i16(int16_t& v) {
        // A failed read leaves p, left and the target as they were.
        if (left < 2) return false;
        v = int16_t(uint16_t(p[0] | (p[1] << 8)));
        p += 2;
        left -= 2;
        return true;
    }
    bool bytes(uint8_t* out, size_t n) {
        if (left < n) return false;
        if (n == 0) return true;  // out may be an empty vector's null data
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
};

// A contour length that fits the buffer with its drawing copy behind it.
bool contour_length_ok(int16_t len) {
    // Points take three bytes each, so 12 is accepted as four points and 13 is refused. Zero is a
    // valid, empty contour.
    return len >= 0 && len % 3 == 0 && len <= GROWN_CONTOUR_BYTES;
}

bool refuse(std::string& reason, const char* text) {
    reason = text;
    return false;
}

// The caller checks len first: a negative one would become a huge size in resize.
bool read_contour(Reader& r, int16_t len, std::vector<uint8_t>& out) {
    out.resize(size_t(len));
    return r.bytes(out.data(), out.size());
}

bool kinds_ok(const std::vector<uint8_t>& points) {
    // The kind is the first byte of each three-byte point, so only offsets 0, 3, 6 and so on are
    // tested.
    for (size_t i = 0; i < points.size(); i += 3)
        if (points[i] & ~SEG_KIND_MASK) return false;
    return true;
}
}  // namespace

size_t recovery_file_max_size() {
    // The terms follow the payload order, each contour at its longest. The start-up offer passes
    // this sum as the limit when it reads a file, so a layout that grows without it could make
    // valid files too large to read back.
    return HEADER_SIZE + SCALARS + LIBRARY_BYTES + 8 + 2 * size_t(GROWN_CONTOUR_BYTES) + 2 +
           size_t(GLYPH_CELLS) + 2 + size_t(GLYPH_MAX_CONTOURS) * (2 + size_t(GROWN_CONTOUR_BYTES));
}

// recovery_tick compares this result with the bytes last written to see whether anything changed.
// Unchanged state must therefore encode to identical bytes; a time stamp in here would cause a
// write every second.
std::vector<uint8_t> encode_recovery() {
    std::vector<uint8_t> b(HEADER_SIZE, 0);
    const StrokeLibrary& l = library;
    for (int v : {l.lib_count, l.lib_index, l.lib_modified, l.traced_count, l.traced_index,
                  l.contour_source, interaction.show_background})
        put16(b, v);
    b.insert(b.end(), l.stroke_library, l.stroke_library + LIBRARY_BYTES);
    // A length that decode_recovery would refuse is written as 0, so one bad contour does not cost
    // the whole file. The same is done for the loaded contour.
    const int16_t work_len = contour_length_ok(contours.work_len) ? contours.work_len : 0;
    for (int v : {int(work_len), int(contours.cur_point), int(contours.cur_x), int(contours.cur_y)})
        put16(b, v);
    b.insert(b.end(), contours.work_contour, contours.work_contour + work_len);
    const int16_t loaded_len = contour_length_ok(loaded_contour.len) ? loaded_contour.len : 0;
    put16(b, loaded_len);
    b.insert(b.end(), loaded_contour.bytes, loaded_contour.bytes + loaded_len);
    b.insert(b.end(), glyph.glyph_bitmap, glyph.glyph_bitmap + GLYPH_CELLS);
    // The glyph as it stands, the active contour's edits in it.
    keep_work_contour_in_glyph();
    put16(b, int(whole_glyph.contours.size()));
    for (const GlyphContour& c : whole_glyph.contours) {
        put16(b, int(c.size()));
        const uint8_t* p = reinterpret_cast<const uint8_t*>(c.data());
        b.insert(b.end(), p, p + c.size() * 3);
    }

    // Bytes 10 and 11 keep the zero from the initial fill, which the decoder insists on.
    std::memcpy(b.data(), MAGIC, sizeof MAGIC);
    b[8] = uint8_t(VERSION);
    b[9] = uint8_t(VERSION >> 8);
    const size_t payload = b.size() - HEADER_SIZE;
    put32(&b[12], uint32_t(payload));
    put32(&b[16], uint32_t(crc32(0L, b.data() + HEADER_SIZE, uInt(payload))));
    return b;
}

bool decode_recovery(const uint8_t* bytes, size_t size, RecoverySnapshot& out,
                     std::string& reason) {
    // The size is tested first, so the fixed header offsets can be read and the subtraction of
    // HEADER_SIZE further down cannot wrap.
    if (size < HEADER_SIZE || std::memcmp(bytes, MAGIC, sizeof MAGIC) != 0)
        return refuse(reason, "not a recovery file");
    const int version = bytes[8] | bytes[9] << 8;
    if ((version != VERSION && version != VERSION_WITHOUT_GLYPH) || bytes[10] != 0 ||
        bytes[11] != 0)
        return refuse(reason, "a recovery file of another version");
    const size_t payload = get32(bytes + 12);
    if (payload != size - HEADER_SIZE) return refuse(reason, "length does not match the file");
    if (get32(bytes + 16) != uint32_t(crc32(0L, bytes + HEADER_SIZE, uInt(payload))))
        return refuse(reason, "checksum does not match");

    Reader r{bytes + HEADER_SIZE, payload};
    // Everything is gathered in a local snapshot and moved to out at the very end, so a refusal
    // leaves out unchanged.
    RecoverySnapshot s;
    int16_t work_len = 0, loaded_len = 0;
    if (!r.i16(s.lib_count) || !r.i16(s.lib_index) || !r.i16(s.lib_modified) ||
        !r.i16(s.traced_count) || !r.i16(s.traced_index) || !r.i16(s.contour_source) ||
        !r.i16(s.show_background) || !r.bytes(s.stroke_library, LIBRARY_BYTES) ||
        !r.i16(work_len) || !r.i16(s.cur_point) || !r.i16(s.cur_x) || !r.i16(s.cur_y))
        return refuse(reason, "cut short");
    if (s.lib_count < 0 || s.lib_count > LIBRARY_SLOTS || s.lib_index < 0 ||
        s.lib_index > LIBRARY_SLOTS)
        return refuse(reason, "library count or index out of range");
    if (s.lib_modified < 0 || s.lib_modified > 1 || s.show_background < 0 || s.show_background > 1)
        return refuse(reason, "a flag out of range");
    // One past the count is still allowed here; a file with the whole glyph faces the narrower
    // check further down.
    if (s.traced_count < 0 || s.traced_index < 0 || s.traced_index > s.traced_count + 1)
        return refuse(reason, "traced set position out of range");
    if (s.contour_source != SRC_LIBRARY && s.contour_source != SRC_TRACED)
        return refuse(reason, "unknown contour source");
    // The first byte of each slot is its point count, and a larger one would lead readers past the
    // slot's end.
    for (int n = 0; n < LIBRARY_SLOTS; ++n)
        if (s.stroke_library[n * SLOT_SIZE] > SLOT_POINTS)
            return refuse(reason, "a slot holds too many points");
    if (!contour_length_ok(work_len) || !read_contour(r, work_len, s.work))
        return refuse(reason, "work contour out of range");
    // With a work_len of 12 the offsets 0, 3, 6 and 9 pass. An empty contour has no active point,
    // so cur_point is then not checked.
    if (work_len > 0 && (s.cur_point < 0 || s.cur_point >= work_len || s.cur_point % 3 != 0))
        return refuse(reason, "active point outside the work contour");
    if (s.cur_x < 0 || s.cur_x >= GRID_SIZE || s.cur_y < 0 || s.cur_y >= GRID_SIZE)
        return refuse(reason, "active point outside the grid");
    if (!r.i16(loaded_len) || !contour_length_ok(loaded_len) ||
        !read_contour(r, loaded_len, s.loaded))
        return refuse(reason, "loaded contour out of range");
    if (!kinds_ok(s.work) || !kinds_ok(s.loaded)) return refuse(reason, "unknown point kind");
    s.glyph_bitmap.resize(GLYPH_CELLS);
    if (!r.bytes(s.glyph_bitmap.data(), GLYPH_CELLS)) return refuse(reason, "cut short");
    for (uint8_t cell : s.glyph_bitmap)
        if (cell & ~(CELL_INK | CELL_TRACED_BIT)) return refuse(reason, "unknown glyph cell");
    if (version == VERSION) {
        int16_t count = 0;
        if (!r.i16(count)) return refuse(reason, "cut short");
        if (count < 0 || count > GLYPH_MAX_CONTOURS) return refuse(reason, "too many contours");
        for (int16_t k = 0; k < count; ++k) {
            int16_t points = 0;
            std::vector<uint8_t> bytes_of;
            if (!r.i16(points) || points < 1 || points > GLYPH_CONTOUR_POINTS ||
                !read_contour(r, int16_t(points * 3), bytes_of))
                return refuse(reason, "a contour of the glyph out of range");
            if (!kinds_ok(bytes_of)) return refuse(reason, "unknown point kind");
            // The cast relies on control_point having the same three-byte layout as the file's
            // points; emplace_back copies them before bytes_of goes away.
            const auto* p = reinterpret_cast<const control_point*>(bytes_of.data());
            s.glyph.emplace_back(p, p + points);
        }
        if (s.traced_count != count || s.traced_index > count)
            return refuse(reason, "traced set position out of range");
    }
    if (r.left != 0) return refuse(reason, "bytes behind the glyph");
    out = std::move(s);
    return true;
}

// Expects a snapshot that decode_recovery has filled: lengths are not checked again, and
// glyph_bitmap must already hold GLYPH_CELLS bytes.
void apply_recovery(const RecoverySnapshot& s) {
    StrokeLibrary& l = library;
    std::memcpy(l.stroke_library, s.stroke_library, sizeof l.stroke_library);
    l.lib_count = s.lib_count;
    l.lib_index = s.lib_index;
    // Set whatever the snapshot says, so that edits_to_save reports a restored, non-empty library
    // as unsaved.
    l.lib_modified = 1;
    l.traced_count = s.traced_count;
    l.traced_index = s.traced_index;
    l.contour_source = s.contour_source;
    interaction.show_background = s.show_background;
    std::memset(contours.work_contour, 0, CONTOUR_ROOM);
    // Growing has to come before the copy, which would otherwise run past the smaller buffer.
    if (s.work.size() > size_t(work_contour_capacity())) grow_work_contour();
    if (!s.work.empty()) std::memcpy(contours.work_contour, s.work.data(), s.work.size());
    contours.work_len = int16_t(s.work.size());
    contours.cur_point = s.cur_point;
    contours.cur_x = s.cur_x;
    contours.cur_y = s.cur_y;
    // The undo copy belongs to the contour just replaced.
    contours.undo_len = 0;
    std::memset(&loaded_contour, 0, sizeof loaded_contour);
    if (!s.loaded.empty()) std::memcpy(loaded_contour.bytes, s.loaded.data(), s.loaded.size());
    loaded_contour.len = int16_t(s.loaded.size());
    std::memcpy(glyph.glyph_bitmap, s.glyph_bitmap.data(), GLYPH_CELLS);
    // A file without the glyph leaves the glyph empty.
    whole_glyph.contours = s.glyph;
    // For version 2 this repeats the count already checked. For version 1 the glyph is empty, so a
    // stored count of 5 and index of 3 both become 0.
    l.traced_count = int16_t(s.glyph.size());
    if (l.traced_index > l.traced_count) l.traced_index = l.traced_count;
}

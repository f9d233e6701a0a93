// Key-point detection on a chain of direction codes.
//
// The chain is read as runs of equal codes. A digital straight line is made of
// runs of one code separated by runs of an adjacent code (45 degrees apart)
// whose lengths repeat in a fixed ratio; the detector marks the ends of such
// stretches, the corners between them and the places where the ratio changes.
// Everything works in place on the byte array with 16-bit signed counters;
// products of run lengths wrap at 16 bits like every other value here.
#include "trace/keypoints.h"

#include <bit>
#include <cstring>

namespace {

int16_t s16(int v) { return static_cast<int16_t>(v); }

int16_t abs16(int16_t v) { return s16(v < 0 ? -v : v); }

// |x * y - z * w| and x * y - z * w, every step 16-bit.
int16_t cross16(int16_t x, int16_t y, int16_t z, int16_t w) { return s16(s16(x * y) - s16(z * w)); }

bool adjacent(int16_t x, int16_t y) {
    return abs16(s16(x - y)) == 1 || abs16(s16(x % 8 - y % 8)) == 1;
}

constexpr uint64_t EVERY_BYTE = 0x0101010101010101;

}  // namespace

int16_t break_offset(int16_t f, int16_t g, int16_t h, int16_t i) {
    if (f == 1 && h == 1) return g >= i ? s16(2 * i + h + 1) : s16(i - g + 1);
    if (g == 1 && i == 1) return f >= h ? s16(2 * h + i + 1) : s16(h + i - f);
    if (g > 1 && h > 1) return s16(h + i + 1);
    if (h > 1 && i > 1) return 1;
    if (f > 1 && i > 1) return s16(h + i);
    return 0;
}

namespace {

// The detector's steps over one key-point array, which they share with its N.
class KeyPointMarker {
  public:
    KeyPointMarker(uint8_t* a, int16_t n) : keys(a), key_count(n) {}

    int16_t code(int16_t i) { return keys[i] & 0x0F; }
    int16_t stored(int16_t i) { return static_cast<int8_t>(keys[i]); }
    bool marked(int16_t i) { return (keys[i] & KEY_MARK) != 0; }

    // The entries from p on before end whose bits under MASK equal x. Runs are
    // short: a plain walk with a pointer beats reading eight entries at a time.
    template <uint8_t MASK>
    inline int16_t run_length(uint8_t x, int16_t p, int16_t end) {
        const uint8_t* const from = keys + p;
        const uint8_t* const stop = keys + end;
        const uint8_t* at = from;
        while (at < stop && (*at & MASK) == x) ++at;
        return s16(at - from);
    }

    // Advance p over the run of x that stops before end; gives its length.
    int16_t run_of_code(int16_t x, int16_t& p, int16_t end) {
        if (x < 0 || x > 0x0F) return 0;  // no code() is outside 0..15
        const int16_t len = run_length<0x0F>(static_cast<uint8_t>(x), p, end);
        p = s16(p + len);
        return len;
    }

    int16_t run_of_stored(int16_t x, int16_t& p, int16_t end) {
        if (x < -128 || x > 127) return 0;  // no stored() is outside int8_t
        const int16_t len = run_length<0xFF>(static_cast<uint8_t>(x), p, end);
        p = s16(p + len);
        return len;
    }

    // The first marked entry from i on before end, or end when there is none;
    // eight entries at a time (byte k of the word is A[q + k] on a little-endian
    // host).
    static_assert(std::endian::native == std::endian::little);
    int16_t next_marked(int16_t i, int16_t end) {
        int q = i;
        for (; q + 8 <= end; q += 8) {
            uint64_t eight;
            std::memcpy(&eight, keys + q, sizeof eight);
            const uint64_t marks = eight & (EVERY_BYTE * KEY_MARK);
            if (marks != 0) return s16(q + (std::countr_zero(marks) >> 3));
        }
        while (q < end && !marked(s16(q))) ++q;
        return s16(q);
    }

    // The last look at a segment whose final run of a is followed by nothing of
    // b: f, g are the preceding pair, h the final run, p the cursor behind it.
    void mark_segment_tail(int16_t f, int16_t g, int16_t h, int16_t p) {
        if (f == 1 && h == 1 && g > 4) {
            set_key_mark(s16(p - h - 2));
            set_key_mark(s16(p - h - g + 1));
        } else if (g == 2 && h == 2) {
            set_key_mark(s16(p - h));
        } else if (g > 1 && h > 1) {
            set_key_mark(s16(p - h - 1));
        } else if (abs16(s16(f - h)) < 2 && g > 3) {
            set_key_mark(s16(p - h - 2));
        } else if (abs16(s16(f - h)) < 2) {
            // a regular ending: no mark
        } else if (h >= f) {
            set_key_mark(s16(p - h + f - 1));
        } else {
            set_key_mark(s16(p - 2 * h - g - 1));
            int16_t q = s16(p - 2 * h - g);
            if (marked(q)) clear_key_mark(q);
        }
    }

    // The run of x from p on inside a span whose end entry holds 0 for the time
    // being: no code is 0, so the 0 stops the run without a bound check. A foreign
    // 0 inside the span is walked with the bound.
    int16_t run_in_span(int16_t x, int16_t& p, int16_t end) {
        if (x == 0) return run_of_stored(x, p, end);
        const uint8_t* const from = keys + p;
        const uint8_t* at = from;
        while (static_cast<int8_t>(*at) == x) ++at;
        const int16_t len = s16(at - from);
        p = s16(p + len);
        return len;
    }

    // Steps 2 to 5 of both span routines; `unmarked` selects the second look.
    // Entry `end` holds 0 throughout (see run_in_span).
    void split_span_runs(int16_t first, int16_t end, bool unmarked) {
        int16_t i = s16(first + 1);
        int16_t c = stored(i);
        int16_t f = run_in_span(c, i, end);
        if (i == end) return;
        int16_t d = stored(i);
        int16_t h = run_in_span(d, i, end);
        if (i == end) {
            // The span is two runs.
            if (f == 1 && h > 3) set_key_mark(s16(first + 3));
            if (h == 1 && f > 3) set_key_mark(s16(end - 2));
            return;
        }
        int16_t l = 0, m = 0;  // the remembered older pair
        while (i < end) {
            int16_t j = run_in_span(c, i, end);
            if (i == end) {
                if (!unmarked) {
                    if (f <= 2 && h == 1 && j > 4) set_key_mark(s16(end - j));
                } else {
                    if (f == 1 && h == 1 && j > 4) set_key_mark(s16(first + 4));
                }
                return;
            }
            int16_t t = run_in_span(d, i, end);
            // An entry holding neither code: stop rather than loop on it.
            if (j == 0 && t == 0) return;
            if (s16(f * t) != s16(h * j)) {
                if (!unmarked) {
                    if (abs16(cross16(f, t, h, j)) > 1) {
                        set_key_mark(s16(i - j - t));
                    } else if (abs16(cross16(l, t, m, j)) >= 2) {
                        set_key_mark(s16(i - j - t - 1));
                        l = j;
                        m = t;
                    } else if (s16(f + h) > s16(j + t)) {
                        l = f;
                        m = h;
                    } else {
                        l = j;
                        m = t;
                    }
                } else {
                    if (abs16(cross16(l, t, m, j)) >= 2) {
                        set_key_mark(s16(i - h - t - 1));
                        l = j;
                        m = t;
                    } else if (s16(f + h) > s16(j + t)) {
                        l = j;
                        m = t;
                    } else {
                        l = f;
                        m = h;
                    }
                }
            }
            f = j;
            h = t;
        }
    }

    // Reads and marks only entries before end, so entry end (at most N, inside
    // A[0..N + 1]) can hold the stop of run_in_span and then get its byte back.
    void split_span(int16_t first, int16_t end, bool unmarked) {
        if (end - first < 5) return;
        const uint8_t kept = keys[end];
        keys[end] = 0;
        split_span_runs(first, end, unmarked);
        keys[end] = kept;
    }

    void set_key_mark(int16_t i) { keys[i] |= KEY_MARK; }

    void clear_key_mark(int16_t i) { keys[i] &= 0x0F; }

    void mark_segment_breaks(int16_t a, int16_t b, int16_t p, int16_t end) {
        int16_t e = code(s16(p - 1));  // the code just before the segment
        int16_t f = run_of_code(a, p, end);
        if (p == end) return;
        if (stored(p) == e) {
            // After the run of a the chain returns to the code before it: the
            // segment really starts inside the run of e, at its middle.
            p = s16(p - 1);
            while (stored(p) == a) p = s16(p - 1);
            clear_key_mark(p);
            int16_t n = 0;
            while (p > 0 && stored(p) == e) {
                n = s16(n + 1);
                p = s16(p - 1);
            }
            p = s16(p + n / 2);
            set_key_mark(p);
            b = a;
            a = e;
            p = s16(p + 1);
            f = run_of_code(a, p, end);
        }
        int16_t g = run_of_code(b, p, end);
        while (p <= end && f > 1 && g > 1) {
            set_key_mark(s16(p - g - 1));
            f = g;
            int16_t swap = a;
            a = b;
            b = swap;
            g = run_of_code(b, p, end);
        }
        for (;;) {
            if (p >= end) return;
            int16_t h = run_of_code(a, p, end);
            int16_t i = run_of_code(b, p, end);
            if (f == 0 || g == 0 || h == 0) return;
            if (i == 0) {
                mark_segment_tail(f, g, h, p);
                return;
            }
            if (h > 1 && i > 1) {
                set_key_mark(s16(p - i - 1));
                if (abs16(cross16(f, i, g, h)) > 1) set_key_mark(s16(p - break_offset(f, g, h, i)));
                f = i;
                int16_t swap = a;
                a = b;
                b = swap;
                g = run_of_code(b, p, end);
            } else {
                if (abs16(cross16(f, i, g, h)) > 1) {
                    set_key_mark(s16(p - break_offset(f, g, h, i)));
                    if (h > f) h = s16(h - f);
                    if (i > g) i = s16(i - g);
                }
                f = h;
                g = i;
            }
        }
    }

    void split_span_by_ratio(int16_t first, int16_t end) { split_span(first, end, false); }

    void split_unmarked_span(int16_t first, int16_t end) {
        if (end - first < 5) return;
        if (next_marked(s16(first + 1), end) != end) return;
        split_span(first, end, true);
    }

    void refine_key_points() {
        int16_t i = 1;
        int16_t first = 1;
        while (i < key_count) {
            i = next_marked(i, key_count);  // the last entry is always marked
            int16_t t = i;
            clear_key_mark(t);
            split_span_by_ratio(first, s16(t + 1));
            split_unmarked_span(first, s16(t + 1));
            set_key_mark(t);
            i = s16(t + 1);
            first = t;
        }
    }

    void find() {
        const int16_t N = key_count;

        keys[0] = static_cast<uint8_t>(code(1) | KEY_MARK);
        int16_t i = 1;
        int16_t l = 1;  // first entry of the current segment
        int16_t o = code(1);
        int16_t k = 0;  // entries past the first two runs that still hold o or m

        while (i < N) {
            int16_t j = 0;   // first run of o
            int16_t i2 = 0;  // following run of m
            int16_t m = 0;
            bool jump_to_extend = false;
            for (;;) {
                j = run_of_code(o, i, N);
                m = code(i);
                if (adjacent(o, m)) break;
                // A corner: the segment so far ends here.
                set_key_mark(s16(i - 1));
                l = i;
                o = m;
                j = 0;
                if (i >= N) {
                    jump_to_extend = true;
                    break;
                }
            }
            if (!jump_to_extend) {
                i2 = run_of_code(m, i, N);
                if (j > 1 && i2 > 1) set_key_mark(s16(i - i2 - 1));  // last entry of the run of o
            }
            while (i < N && (code(i) == o || code(i) == m)) {
                i = s16(i + 1);
                k = s16(k + 1);
            }

            if (k == 0) {
                if (stored(s16(l + 1)) == code(s16(l - 1)) && i - l > 2 &&
                    adjacent(stored(l), stored(s16(l + 1)))) {
                    // Merge back: the segment just found continues the previous one.
                    clear_key_mark(s16(l - 1));
                    int16_t v = code(s16(l - 1));
                    l = s16(l - 1);
                    while (stored(l) == v) l = s16(l - 1);
                    l = s16(l + 1);
                    set_key_mark(s16(l - 1));
                    mark_segment_breaks(v, o, l, i);
                    i = s16(i - 1);
                    set_key_mark(s16(i - 1));
                    l = i;
                    o = code(i);
                    continue;
                }
                int16_t t = code(i);
                if (adjacent(t, m)) {
                    if (i2 != 2 || code(s16(i + 1)) != t) {
                        // Step back to the end of the run of o; the run of m
                        // starts the next segment.
                        i = s16(i - 1);
                        while (code(i) == m) i = s16(i - 1);
                        set_key_mark(i);
                        i = s16(i + 1);
                        l = i;
                        o = m;
                        continue;
                    }
                } else {
                    if (t != o && j == 1 && i2 > 2)
                        set_key_mark(s16(i - i2 + 1));
                    else if (t != o && i2 == 1 && j > 2)
                        set_key_mark(s16(i - i2 - 2));
                }
            }
            // End of the segment.
            mark_segment_breaks(o, m, l, i);
            set_key_mark(s16(i - 1));
            l = i;
            o = code(i);
            k = 0;
        }

        set_key_mark(s16(N - 1));
        refine_key_points();
        refine_key_points();
    }

  private:
    uint8_t* const keys;
    const int16_t key_count;
};

}  // namespace

void find_key_points(uint8_t* a, int16_t n) { KeyPointMarker(a, n).find(); }

void split_span_by_ratio(const KeyPointArray& array, int16_t first, int16_t end) {
    KeyPointMarker(array.keys, array.n).split_span_by_ratio(first, end);
}

void split_unmarked_span(const KeyPointArray& array, int16_t first, int16_t end) {
    KeyPointMarker(array.keys, array.n).split_unmarked_span(first, end);
}

#!/usr/bin/env bash
# Mutation check: applies each one-line mutation below in turn to a scratch
# copy of the working tree, rebuilds the test binaries that should notice it,
# runs them and reports the tests that failed. A mutation no test notices,
# or one that no longer applies, makes the script fail.
#
# usage: tests/mutations.sh [-k] [NAME...]   (-k keeps the scratch copy)
# Takes a few minutes: one full build, then one small rebuild per mutation.
set -uo pipefail
cd "$(dirname "$0")/.."

keep=0
if [ "${1:-}" = "-k" ]; then keep=1; shift; fi
jobs=${JOBS:-6}

# name | file | text | replacement | test binaries
MUTATIONS=(
  "first_run_mark|src/trace/keypoints.cpp|if (j > 1 && i2 > 1)|if (j > 2 && i2 > 1)|test_trace test_golden"
  "break_offset_2|src/trace/keypoints.cpp|if (h > 1 && i > 1) return 1;|if (h > 1 && i > 1) return 2;|test_trace test_golden"
  "break_offset_always_2|src/trace/keypoints.cpp|int16_t break_offset(int16_t f, int16_t g, int16_t h, int16_t i) {|int16_t break_offset(int16_t f, int16_t g, int16_t h, int16_t i) { return 2;|test_trace test_golden"
  "segment_tail|src/trace/keypoints.cpp|} else if (g == 2 && h == 2) {|} else if (g == 2 && h == 3) {|test_trace test_golden"
  "two_run_span|src/trace/keypoints.cpp|if (f == 1 && h > 3) set_key_mark|if (f == 1 && h > 4) set_key_mark|test_trace test_golden"
  "cut_corner_turn_6|src/trace/trace.cpp|if (turn != 2 && turn != 6) continue;|if (turn != 2) continue;|test_trace test_golden"
  "cut_corner_turn_2|src/trace/trace.cpp|if (turn != 2 && turn != 6) continue;|if (turn != 6) continue;|test_trace test_golden"
  "wait_check_empty|src/core/invariants.cpp|std::string check_wait_invariants(long saved_before) {|std::string check_wait_invariants(long saved_before) { return \"\";|test_core test_soak"
  "exit_check_empty|src/core/invariants.cpp|std::string check_exit_invariants(long saved_before) {|std::string check_exit_invariants(long saved_before) { return \"\";|test_core test_soak"
  "piece_repeats|src/render/window_cost.cpp|piece.repeats = int16_t(REACH - (line.count - 1));|piece.repeats = int16_t(REACH - line.count);|test_render"
  "empty_piece|src/render/window_cost.cpp|piece.repeats = REACH + 1;|piece.repeats = REACH;|test_render"
  "steep_start|src/render/line_walk.h|uint64_t gained = uint64_t(((n + 1) >> 1) - 1);|uint64_t gained = uint64_t((n + 1) >> 1);|test_render"
  "grid_division_shift|src/render/small_division.h|grid_reciprocals[size_t(l)]) >> 32);|grid_reciprocals[size_t(l)]) >> 31);|test_perf"
  "first_step_always_synced|src/render/distance_map.cpp|    if (m.without_boundary) m.synced_at = b.write_count;|    m.synced_at = b.write_count;|test_perf"
  "stale_copy_compared|src/render/distance_map.cpp|    if (m.seen_stale) {|    if (false) {|test_perf"
  "worker_skips_own_step|src/fit/outline_fits.cpp|for (; applied <= k; ++applied)|for (; applied < k; ++applied)|test_fit"
  "worker_keeps_old_map|src/fit/outline_fits.cpp|    bool started = false;|    static thread_local bool started = false;|test_fit"
  "child_takes_parents_pool|src/fit/outline_fits.cpp|process_pool->owner() != getpid())|false)|test_fit"
  "caller_map_left_given|src/fit/outline_fits.cpp|        distance_map_end_given();|        (void)0;|test_fit"
  "rebuild_last_cells|src/render/distance_map.cpp|for (int i = 0; i < GLYPH_CELLS; i += 16) {|for (int i = 0; i < GLYPH_CELLS - 16; i += 16) {|test_render"
  "cycle_of_two_missed|scripts/check-includes|if len(component) > 1:|if len(component) > 2:|test_layering"
  "folder_without_layer_passes|scripts/check-includes|for folder in sorted({folder_of(unit) for unit in graph} - set(KNOWN)):|for folder in []:|test_layering"
  "core_allowed_from_below|scripts/check-includes|ABOVE_ALGORITHMS = (\"ui\", \"input\") + COMMANDS|ABOVE_ALGORITHMS = (\"ui\", \"input\")|test_layering"
  "area_one_byte_more|src/fontfile/layout.cpp|data_size > size_t(GLYPH_DATA_SIZE)|data_size > size_t(GLYPH_DATA_SIZE) + 1|test_fontfile"
  "area_entry_end_unchecked|src/fontfile/layout.cpp|at + int32_t(entries[i].data_length) > area_end|at > area_end|test_fontfile"
  "writer_ignores_area|src/fontfile/font_store.cpp|    if (!fits_character_area(char_index, entries, count, data.size())) return false;|    (void)fits_character_area;|test_fontfile"
  "menu_one_item_short|src/ui/menu.cpp|    return int16_t(N);|    return int16_t(N - 1);|test_ui test_core"
  "exit_not_last_file_item|src/core/commands.cpp|item == menu_table[MENU_FILE].item_count - 1|item == menu_table[MENU_FILE].item_count - 2|test_core"
)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/glyphed_mutations_XXXXXX")
if [ $keep = 0 ]; then trap 'rm -rf "$scratch"' EXIT; else echo "scratch copy: $scratch"; fi
# The working tree as it stands: uncommitted edits and new files included.
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  xargs -0 cp --parents -t "$scratch"
cd "$scratch" || exit 1

# Replaces the one occurrence of text in file; fails unless there is exactly one.
replace_once() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
path, text, new = sys.argv[1:4]
src = open(path, encoding="utf-8").read()
if src.count(text) != 1:
    sys.exit("%s: %r occurs %d times" % (path, text, src.count(text)))
open(path, "w", encoding="utf-8").write(src.replace(text, new))
PY
}

# Runs the binaries; prints for each the number of failed tests and the
# first few, and returns 1 when any failed.
run_binaries() {
  local b out names failed=0
  for b in "$@"; do
    out=$(build/tests/"$b" --gtest_brief=1 2>&1)
    if [ $? -ne 0 ]; then
      failed=1
      names=$(echo "$out" | sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' | sort -u)
      echo "    $b: $(echo "$names" | grep -c .) failed: $(echo "$names" | head -4 | tr '\n' ' ')"
    fi
  done
  return $failed
}

echo "== building the unmutated copy"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGLYPHED_TESTS=ON -DGLYPHED_BENCH=OFF >build.log 2>&1 &&
  cmake --build build -j "$jobs" >>build.log 2>&1 || {
  echo "the unmutated copy does not build:"; tail -20 build.log; exit 1
}

all_bins=$(printf '%s\n' "${MUTATIONS[@]}" | cut -d'|' -f5 | tr ' ' '\n' | sort -u)
# Unmutated, the binaries must pass, or a failure below says nothing.
# shellcheck disable=SC2086
if ! run_binaries $all_bins; then echo "tests fail on the unmutated copy"; exit 1; fi

status=0
for m in "${MUTATIONS[@]}"; do
  IFS='|' read -r name file text new binaries <<<"$m"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  read -r -a bins <<<"$binaries"
  echo "== $name: $file: '$text' -> '$new'"
  cp "$file" "$file.orig"
  if ! replace_once "$file" "$text" "$new"; then
    echo "  DOES NOT APPLY"; status=1; mv "$file.orig" "$file"; continue
  fi
  if ! cmake --build build -j "$jobs" --target "${bins[@]}" >build.log 2>&1; then
    echo "  does not build:"; tail -5 build.log; status=1
  elif caught=$(run_binaries "${bins[@]}"); then
    echo "  SURVIVED: every test of ${bins[*]} passes"; status=1
  else
    echo "  caught:"
    echo "$caught"
  fi
  mv "$file.orig" "$file"
  touch "$file"
done

exit $status

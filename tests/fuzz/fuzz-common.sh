# Sourced by run-short and run-long: the harness table, the clang build in
# build-fuzz, and one libFuzzer run of a harness with its corpus and options.

FUZZ_SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
FUZZ_ROOT="$(cd "$FUZZ_SRC/../.." && pwd)"
FUZZ_BUILD="${GLYPHED_FUZZ_BUILD:-$FUZZ_ROOT/build-fuzz}"

# harness  max_len  [libFuzzer options]  (a dictionary fuzz_<name>.dict is
# used when it exists). The editor harness stops a run that does not end by
# unwinding out of it, which leaves its menus' saved screens behind: leak
# detection would report those.
FUZZ_HARNESSES=(
  "fuzz_bmp        8192"
  "fuzz_matrix     8300"
  "fuzz_definition 256"
  "fuzz_fontfile   2600"
  "fuzz_script     4096"
  "fuzz_editor     2048 -detect_leaks=0"
  "fuzz_picture    32768"
  "fuzz_codemap    4096"
  "fuzz_recovery   70000"
  "fuzz_sheet      16384"
)

fuzz_names() {
  local h
  for h in "${FUZZ_HARNESSES[@]}"; do set -- $h; echo "$1"; done
}

fuzz_max_len() {
  local h
  for h in "${FUZZ_HARNESSES[@]}"; do
    # shellcheck disable=SC2086
    set -- $h
    if [ "$1" = "$FUZZ_WANT" ]; then echo "$2"; return; fi
  done
}

fuzz_options() {
  local h
  for h in "${FUZZ_HARNESSES[@]}"; do
    # shellcheck disable=SC2086
    set -- $h
    if [ "$1" = "$FUZZ_WANT" ]; then shift 2; echo "$@"; return; fi
  done
}

fuzz_build() {
  local cxx cc
  cxx=$(command -v clang++ || command -v clang++-14 || true)
  cc=$(command -v clang || command -v clang-14 || true)
  if [ -z "$cxx" ] || [ -z "$cc" ]; then
    echo "fuzz: clang is not installed (Debian packages clang and libclang-rt-14-dev)" >&2
    return 1
  fi
  # A build directory configured with another compiler cannot be switched.
  if [ -f "$FUZZ_BUILD/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:.*clang" "$FUZZ_BUILD/CMakeCache.txt"; then
    rm -rf "$FUZZ_BUILD"
  fi
  mkdir -p "$FUZZ_BUILD"
  CC="$cc" CXX="$cxx" cmake -S "$FUZZ_ROOT" -B "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DGLYPHED_FUZZ=ON -DGLYPHED_TESTS=OFF -DGLYPHED_BENCH=OFF >"$FUZZ_BUILD/configure.log" 2>&1 || {
    cat "$FUZZ_BUILD/configure.log" >&2
    return 1
  }
  local targets=() n
  for n in $(fuzz_names); do targets+=(--target "$n"); done
  cmake --build "$FUZZ_BUILD" -j "$(nproc 2>/dev/null || echo 2)" "${targets[@]}" >"$FUZZ_BUILD/build.log" 2>&1 || {
    tail -n 40 "$FUZZ_BUILD/build.log" >&2
    return 1
  }
}

# fuzz_run NAME LOG [libFuzzer options...]: runs one harness on a working
# corpus under build-fuzz (seeded from the committed one, which stays as it
# is), with crashes written to build-fuzz/artifacts.
fuzz_run() {
  local name=$1 log=$2; shift 2
  local corpus="$FUZZ_BUILD/corpus/$name" artifacts="$FUZZ_BUILD/artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp -n "$FUZZ_SRC/corpus/$name/"* "$corpus/" 2>/dev/null || true
  local opts=(-max_len="$(FUZZ_WANT=$name fuzz_max_len)" -timeout=20 -rss_limit_mb=2560
              -artifact_prefix="$artifacts/$name-" -print_final_stats=1)
  [ -f "$FUZZ_SRC/$name.dict" ] && opts+=(-dict="$FUZZ_SRC/$name.dict")
  # shellcheck disable=SC2207
  opts+=($(FUZZ_WANT=$name fuzz_options))
  # Leaks are reported by libFuzzer itself; the sanitizers stop at the first
  # fault. A harness run without leak detection has none at its exit either.
  local asan="${ASAN_OPTIONS:-detect_leaks=1}"
  case " ${opts[*]} " in *" -detect_leaks=0 "*) asan="$asan:detect_leaks=0" ;; esac
  ASAN_OPTIONS="$asan" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$FUZZ_BUILD/tests/fuzz/$name" "${opts[@]}" "$@" "$corpus" >"$log" 2>&1
}

# One line: executions, speed, coverage, and the outcome of a finished run.
fuzz_summary() {
  local name=$1 log=$2 rc=$3
  local runs cov secs outcome
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  secs=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | awk '{print $5}' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')
  if [ "$rc" -eq 0 ]; then
    outcome="ok"
  else
    local art
    art=$(grep -o 'Test unit written to [^ ]*' "$log" | tail -1 | awk '{print $5}')
    outcome="FAILED (exit $rc${art:+, input $art}; log $log)"
  fi
  printf '%-16s %10s executions  %5s s  cov %-6s %s\n' "$name" "${runs:-?}" "${secs:-?}" "${cov:-?}" "$outcome"
}

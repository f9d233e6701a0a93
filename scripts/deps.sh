# Sourced by ./run and ./test: makes sure the Debian packages the build needs
# are installed, installing them with apt-get when we may.
# One package a line, so that branches adding packages merge cleanly.
GLYPHED_PACKAGES=(
  g++
  cmake
  make
  pkg-config
  libsdl2-dev
  libpng-dev
  libgtest-dev
  libbenchmark-dev
  unifont
  libcli11-dev
  # the CJK fonts and Pillow that tests/golden/glyphs/make_glyphs.py renders with
  fonts-arphic-uming
  fonts-wqy-zenhei
  python3-pil
  # the benchmarks against potrace
  libpotrace-dev
  potrace
  time
  help2man
  bash-completion
  desktop-file-utils
  appstream
  # the window's tests on an X server without a window manager
  xvfb
  xdotool
  # the picture decoders: libjpeg, libtiff and stb_image; libtiff's
  # compression libraries give the archives the statically linked tool needs
  libjpeg-dev
  libtiff-dev
  libstb-dev
  zlib1g-dev
  libzstd-dev
  liblzma-dev
  libjbig-dev
  libdeflate-dev
  libwebp-dev
  liblerc-dev
  # UFO sources and fonts: expat reads property lists and .glif files,
  # fontmake compiles fonts, and the font tests check them with ufoLib2,
  # defcon, FreeType and Pillow
  libexpat1-dev
  fontmake
  python3-ufolib2
  python3-defcon
  python3-freetype
  libfreetype-dev
  # web fonts (fontTools with Brotli writes WOFF2) and the programs the
  # font tests show a font in: HarfBuzz's hb-shape, headless Chromium
  python3-fonttools
  python3-brotli
  libharfbuzz-bin
  chromium
  # installed fonts' glyphs as sources: fontconfig finds a family, FreeType
  # renders it; AR PL UKai is the brush-like font of the sheet benchmark
  libfontconfig-dev
  # fc-cache and fc-list, which glyphed-tool install runs
  fontconfig
  fonts-arphic-ukai
  # the header of Xlib's I/O error handler for a lost display (the
  # library itself comes in with SDL)
  libx11-dev
)
if [ -n "${GLYPHED_EXTRA_PACKAGES:-}" ]; then
  # shellcheck disable=SC2206
  GLYPHED_PACKAGES+=(${GLYPHED_EXTRA_PACKAGES})
fi

glyphed_missing_packages() {
  local p missing=()
  for p in "${GLYPHED_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

glyphed_install_deps() {
  local missing
  missing=$(glyphed_missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing missing packages: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo="sudo"
    else
      echo "Please run: sudo apt-get update && sudo apt-get install -y $missing" >&2
      return 1
    fi
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $missing >/dev/null
}

glyphed_jobs() { nproc 2>/dev/null || echo 2; }

# glyphed_configure DIR [cmake options...]
glyphed_configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

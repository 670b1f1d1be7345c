#!/usr/bin/env bash
# Builds the libraries the game links, from Debian's source packages, with Emscripten, into
# OUT/sysroot (static libraries, headers, pkg-config and CMake files). The sources come through
# an apt configuration of our own under OUT/apt (its own sources list, lists and cache), so the
# machine's sources list is never touched. Each library is built once; a stamp marks it done.
#
#   tools/web/build-libs.sh OUT JOBS
set -euo pipefail
OUT=$(realpath -m "${1:-build-web}")
JOBS=${2:-4}
HERE=$(cd "$(dirname "$0")" && pwd)
APT="$OUT/apt"
SRC="$OUT/src"
PREFIX="$OUT/sysroot"
mkdir -p "$APT/lists/partial" "$APT/cache/archives/partial" "$SRC" "$PREFIX/.stamps" "$OUT/stamps"

# The source packages (Debian names) and the folder each unpacks into.
packages=(zlib libpng1.6 freetype harfbuzz fribidi pugixml libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer)

apt_opts=(
  -o "Dir::Etc::sourcelist=$HERE/sources.list" -o "Dir::Etc::sourceparts=-"
  -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache" -o "APT::Get::List-Cleanup=0"
  -o "APT::Sandbox::User=root" -o "DPkg::Lock::Timeout=600"
)

log() { echo "web-libs: $*"; }

fetch_sources() {
  [[ -f "$OUT/stamps/sources" ]] && return 0
  log "fetching source packages (${packages[*]})"
  apt-get "${apt_opts[@]}" update -q >"$APT/update.log" 2>&1 || {
    cat "$APT/update.log" >&2
    echo "web-libs: apt-get update of the source lists failed" >&2
    exit 1
  }
  (cd "$SRC" && apt-get "${apt_opts[@]}" source --download-only "${packages[@]}" >"$APT/source.log" 2>&1) || {
    cat "$APT/source.log" >&2
    echo "web-libs: apt-get source failed" >&2
    exit 1
  }
  for dsc in "$SRC"/*.dsc; do
    (cd "$SRC" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null)
  done
  touch "$OUT/stamps/sources"
}

# The unpacked folder of a source package.
srcdir() {
  local d
  d=$(find "$SRC" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1)
  [[ -n "$d" ]] || {
    echo "web-libs: no unpacked source for $1 in $SRC" >&2
    exit 1
  }
  echo "$d"
}

# The machine's node may not be Debian's, which alone looks in Debian's folder of node modules,
# where Emscripten's JavaScript optimiser finds its parser.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig"
export PKG_CONFIG_PATH=""
export CFLAGS="-O2" CXXFLAGS="-O2"

# cmake_lib NAME PACKAGE [cmake settings...]: configure, build and install one library.
cmake_lib() {
  local name=$1 pkg=$2
  shift 2
  [[ -f "$PREFIX/.stamps/$name" ]] && return 0
  local src build
  src=$(srcdir "$pkg")
  build="$OUT/libbuild/$name"
  log "building $name"
  rm -rf "$build"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$OUT/libbuild/$name.log" 2>&1 &&
    cmake --build "$build" -j "$JOBS" >>"$OUT/libbuild/$name.log" 2>&1 &&
    cmake --install "$build" >>"$OUT/libbuild/$name.log" 2>&1 || {
    tail -n 40 "$OUT/libbuild/$name.log" >&2
    echo "web-libs: $name failed to build (the whole log: $OUT/libbuild/$name.log)" >&2
    exit 1
  }
  touch "$PREFIX/.stamps/$name"
}

fetch_sources
mkdir -p "$OUT/libbuild"

# zlib's own configure builds in its source tree: a copy of it.
if [[ ! -f "$PREFIX/.stamps/zlib" ]]; then
  log "building zlib"
  build="$OUT/libbuild/zlib"
  rm -rf "$build" && cp -a "$(srcdir zlib)" "$build"
  (cd "$build" && emconfigure ./configure --static --prefix="$PREFIX" && emmake make -j "$JOBS" libz.a &&
    emmake make install) >"$OUT/libbuild/zlib.log" 2>&1 || {
    tail -n 40 "$OUT/libbuild/zlib.log" >&2
    echo "web-libs: zlib failed to build (the whole log: $OUT/libbuild/zlib.log)" >&2
    exit 1
  }
  touch "$PREFIX/.stamps/zlib"
fi

cmake_lib libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"

cmake_lib freetype freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"

cmake_lib harfbuzz harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
  -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_TESTS=OFF

if [[ ! -f "$PREFIX/.stamps/fribidi" ]]; then
  log "building fribidi"
  src=$(srcdir fribidi)
  build="$OUT/libbuild/fribidi"
  rm -rf "$build" && mkdir -p "$build"
  (cd "$build" && emconfigure "$src/configure" --prefix="$PREFIX" --disable-shared --enable-static \
    --disable-dependency-tracking --host=wasm32-unknown-none &&
    emmake make -j "$JOBS" -C lib && emmake make -C lib install && make install-pkgconfigDATA) \
    >"$OUT/libbuild/fribidi.log" 2>&1 || {
    tail -n 40 "$OUT/libbuild/fribidi.log" >&2
    echo "web-libs: fribidi failed to build (the whole log: $OUT/libbuild/fribidi.log)" >&2
    exit 1
  }
  touch "$PREFIX/.stamps/fribidi"
fi

cmake_lib pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF

cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON

cmake_lib sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF

# Pictures the game reads: PNG (its own decoder; the library's for writing screenshots) and
# the JPEG loading picture, through the bundled single-file decoder.
cmake_lib sdl2_image libsdl2-image -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
  -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

# Sounds the game plays: WAV (built in) and MP3, through the bundled single-file decoder.
cmake_lib sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_MP3=ON \
  -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON

log "libraries ready in $PREFIX"

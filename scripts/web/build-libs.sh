#!/bin/sh
# Builds the libraries of the browser version from Debian's own source packages with Debian's
# Emscripten, into a sysroot under the given folder (default build-web). Each library is built
# once; a stamp file in the sysroot says it is done, so a second run only checks.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:-$ROOT/build-web}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
SRC=$OUT/src
SYSROOT=$OUT/sysroot
JOBS=${JOBS:-6}
export NODE_PATH=/usr/share/nodejs
mkdir -p "$SRC" "$SYSROOT/include" "$SYSROOT/lib" "$SYSROOT/stamps"

# One Debian source package, fetched once; prints the folder it unpacked to.
fetch() {
    package=$1
    dir=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$2" | head -n 1)
    if [ -z "$dir" ]; then
        (cd "$SRC" && apt-get source -qq "$package" >&2)
        dir=$(find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "$2" | head -n 1)
    fi
    [ -n "$dir" ] || { echo "apt-get source $package gave no folder $2" >&2; exit 1; }
    echo "$dir"
}

# Configures, builds and installs one CMake project into the sysroot.
cmake_lib() {
    name=$1
    dir=$2
    shift 2
    if [ -f "$SYSROOT/stamps/$name" ]; then
        return
    fi
    echo "Building $name for the browser"
    rm -rf "$OUT/libbuild/$name"
    emcmake cmake -S "$dir" -B "$OUT/libbuild/$name" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$SYSROOT" \
        -DCMAKE_PREFIX_PATH="$SYSROOT" -DCMAKE_FIND_ROOT_PATH="$SYSROOT" "$@" >"$OUT/libbuild-$name.log" 2>&1 ||
        { tail -n 30 "$OUT/libbuild-$name.log"; exit 1; }
    { cmake --build "$OUT/libbuild/$name" -j "$JOBS" && cmake --install "$OUT/libbuild/$name"; } \
        >>"$OUT/libbuild-$name.log" 2>&1 || { tail -n 30 "$OUT/libbuild-$name.log"; exit 1; }
    touch "$SYSROOT/stamps/$name"
}

sdl=$(fetch libsdl2 'libsdl2-2*')
cmake_lib sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF

freetype=$(fetch freetype 'freetype-2*')
cmake_lib freetype "$freetype" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON

ttf=$(fetch libsdl2-ttf 'libsdl2-ttf-2*')
cmake_lib sdl2_ttf "$ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

image=$(fetch libsdl2-image 'libsdl2-image-2*')
cmake_lib sdl2_image "$image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNG=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF

mixer=$(fetch libsdl2-mixer 'libsdl2-mixer-2*')
cmake_lib sdl2_mixer "$mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_GME=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_OGG=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF

# SQLite's source package has no amalgamation: its own configure makes one (with tclsh).
if [ ! -f "$SYSROOT/stamps/sqlite3" ]; then
    echo "Building sqlite3 for the browser"
    sqlite=$(fetch sqlite3 'sqlite3-3*')
    rm -rf "$OUT/libbuild/sqlite3"
    mkdir -p "$OUT/libbuild/sqlite3"
    (cd "$OUT/libbuild/sqlite3" && "$sqlite/configure" --disable-tcl >/dev/null && make -j "$JOBS" sqlite3.c >/dev/null) \
        >"$OUT/libbuild-sqlite3.log" 2>&1 || { tail -n 30 "$OUT/libbuild-sqlite3.log"; exit 1; }
    emcc -O2 -c "$OUT/libbuild/sqlite3/sqlite3.c" -o "$OUT/libbuild/sqlite3/sqlite3.o" \
        -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL
    emar rcs "$SYSROOT/lib/libsqlite3.a" "$OUT/libbuild/sqlite3/sqlite3.o"
    cp "$OUT/libbuild/sqlite3/sqlite3.h" "$SYSROOT/include/"
    touch "$SYSROOT/stamps/sqlite3"
fi

# The header-only libraries: Debian's own headers, and nothing else of /usr/include (its glibc
# headers clash with the browser's).
for h in nlohmann fmt; do
    if [ ! -d "$SYSROOT/include/$h" ]; then
        cp -r "/usr/include/$h" "$SYSROOT/include/$h"
    fi
done
# Their CMake packages: nlohmann-json's own (it finds its headers beside itself), and a
# header-only fmt, since Debian's fmt package points at its shared library.
if [ ! -d "$SYSROOT/share/cmake/nlohmann_json" ]; then
    mkdir -p "$SYSROOT/share/cmake"
    cp -r /usr/share/cmake/nlohmann_json "$SYSROOT/share/cmake/nlohmann_json"
fi
mkdir -p "$SYSROOT/lib/cmake/fmt"
cat >"$SYSROOT/lib/cmake/fmt/fmt-config.cmake" <<'CMAKE'
if(NOT TARGET fmt::fmt)
    add_library(fmt::fmt INTERFACE IMPORTED)
    get_filename_component(_fmt_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
    set_target_properties(fmt::fmt PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${_fmt_prefix}/include"
        INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
endif()
CMAKE
echo "Browser libraries ready in $SYSROOT"

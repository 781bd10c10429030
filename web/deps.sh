#!/usr/bin/env bash
# Builds the libraries the browser build links against, from Debian's source
# packages, with emscripten. Emscripten's own "ports" would download them from
# outside, which these machines cannot do.
#
# Each library is built once into a cache folder outside the build tree, named
# after its source version, so later runs only check the versions:
#   ${CUPDROP_WEB_CACHE:-$HOME/.cache/cupdrop-web}/<source>-<version>/{include,lib}
# Prints nothing else on stdout but the line "prefix DIR" for each library, so
# a caller can read where they are (web.sh does).
#   web/deps.sh
set -euo pipefail

cache=${CUPDROP_WEB_CACHE:-$HOME/.cache/cupdrop-web}
jobs=${CUPDROP_WEB_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
log() { echo "web/deps: $*" >&2; }

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    log "needs root for: $*"
    exit 1
  fi
}

# --- host packages ----------------------------------------------------------
# The header-only C++ libraries are the machine's own (scripts/deps.sh installs them too).
# python3-fonttools cuts the UI font down for the page (web/font-subset.py).
packages=(emscripten dpkg-dev tcl python3-fonttools libspdlog-dev libfmt-dev nlohmann-json3-dev libcli11-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  need_root "apt-get install ${missing[*]}"
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -q >&2
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" >&2
fi

# --- source entries ---------------------------------------------------------
# deb-src entries mirroring the machine's Debian deb entries (same URIs, suites
# and components), written once to a file of our own.
src_list=/etc/apt/sources.list.d/cupdrop-web-src.sources
have_sources() { apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; }
if ! have_sources; then
  need_root "a deb-src entry"
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
  tmp=$(mktemp)
  # deb822 stanzas whose suites are this release's.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != "$src_list" ] || continue
    awk -v rel="$codename" '
      function flush() {
        if (isdeb && suites ~ ("(^| )" rel "([- ]|$)"))
          printf "Types: deb-src\n%s\n", body
        body = ""; isdeb = 0; suites = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { if ($0 ~ /(^|[ :])deb( |$)/) isdeb = 1; next }
      /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
      { body = body (body == "" ? "" : "\n") $0 }
      END { flush() }
    ' "$f" >>"$tmp"
  done
  # One-line entries of this release, for machines with the older format.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk -v rel="$codename" '$1 == "deb" && $0 ~ (" " rel "([- ]|$)") {
      uri = $2; opts = ""; n = 3
      if ($2 ~ /^\[/) { i = 2; while ($i !~ /\]$/) i++; uri = $(i+1); n = i + 2 }
      suite = $n; comps = ""
      for (j = n + 1; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n", uri, suite, comps
    }' "$f" >>"$tmp"
  done
  if [ ! -s "$tmp" ]; then
    log "no Debian deb entry for $codename to mirror as deb-src"
    exit 1
  fi
  log "adding $src_list"
  # Stanzas must be separated by a blank line.
  awk 'NR > 1 && /^Types:/ && prev != "" { print "" } { print; prev = $0 }' "$tmp" >"$src_list"
  rm -f "$tmp"
  apt-get -o DPkg::Lock::Timeout=600 update -q >&2
  have_sources || { log "apt-get update found no source packages"; exit 1; }
fi

# --- helpers ----------------------------------------------------------------
# Newest version of a source package in the lists (apt-get source fetches that
# version by name below, so the two agree); no download, and quick.
src_version() {
  local best="" v
  for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }'); do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  echo "$best"
}

# Unpacks a source package into $cache/src (once per version); prints its folder.
fetch_source() {
  local name=$1 version=$2 stamp dir
  stamp="$cache/src/$name-${version//:/_}.unpacked"
  mkdir -p "$cache/src"
  if [ ! -e "$stamp" ]; then
    log "fetching source $name $version"
    rm -rf "$cache/src/$name"
    mkdir -p "$cache/src/$name"
    (cd "$cache/src/$name" && apt-get source -q "$name=$version" >&2)
    touch "$stamp"
  fi
  dir=$(find "$cache/src/$name" -mindepth 1 -maxdepth 1 -type d | head -1)
  [ -n "$dir" ] || { log "no unpacked source for $name $version"; exit 1; }
  echo "$dir"
}

# Runs build_<name> once per source version; prints "prefix DIR" and notes it
# in prefix_of, for the libraries built on others.
declare -A prefix_of
ensure() {
  local name=$1 version prefix src started
  version=$(src_version "$name")
  [ -n "$version" ] || { log "no source package $name"; exit 1; }
  prefix="$cache/$name-${version//:/_}"
  if [ ! -e "$prefix/.built" ]; then
    started=$SECONDS
    src=$(fetch_source "$name" "$version")
    rm -rf "$prefix" "$cache/build/$name"
    mkdir -p "$prefix/lib" "$prefix/include" "$cache/build/$name"
    log "building $name $version"
    "build_${name//-/_}" "$src" "$prefix" "$cache/build/$name" >&2
    touch "$prefix/.built"
    rm -rf "$cache/build/$name"
    log "built $name in $((SECONDS - started)) s"
  fi
  prefix_of[$name]=$prefix
  echo "prefix $prefix"
}

# --- the libraries ------------------------------------------------------------
build_libsdl2() {
  local src=$1 prefix=$2 build=$3
  # Static, and no threads: a threaded page would need cross-origin isolation.
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

build_libsdl2_mixer() {
  local src=$1 prefix=$2 build=$3 sdl
  sdl=${prefix_of[libsdl2]:?SDL2 first}
  # OGG through stb_vorbis (in SDL2_mixer's tree); the sounds are all OGG.
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL2_DIR="$sdl/lib/cmake/SDL2" -DCMAKE_PREFIX_PATH="$sdl" -DCMAKE_FIND_ROOT_PATH="$sdl" \
    -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
  # Its install writes a .pc only for a shared library. The archive by path:
  # emcc reads -lSDL2_mixer as a request for its downloaded port.
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/SDL2_mixer.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SDL2_mixer
Description: mixer library for SDL2 (browser build)
Version: $(awk '/#define SDL_MIXER_(MAJOR|MINOR|PATCH)LEVEL|#define SDL_MIXER_(MAJOR|MINOR)_VERSION/ { v = v (v == "" ? "" : ".") $3 } END { print v }' "$prefix/include/SDL2/SDL_mixer.h")
Requires: sdl2
Libs: \${libdir}/libSDL2_mixer.a
Cflags: -I\${includedir}/SDL2
PC
}

build_bullet() {
  local src=$1 prefix=$2 build=$3
  # Core libraries only (collision, dynamics, linear math).
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
  cmake --build "$build" -j "$jobs"
  cmake --install "$build"
}

build_sqlite3() {
  local src=$1 prefix=$2 build=$3
  # The amalgamation is generated by host tools (tclsh); only its compile is emcc's.
  (cd "$build" && "$src/configure" >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
  emcc -O2 -c "$build/sqlite3.c" -o "$build/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION
  emar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
  cp "$build/sqlite3.h" "$build/sqlite3ext.h" "$prefix/include/"
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<PC
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib
Name: SQLite
Description: SQL database engine (browser build)
Version: $(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$build/sqlite3.h")
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
PC
}

build_libstb() {
  local src=$1 prefix=$2 build=$3
  cp -a "$src/." "$build/"
  # Some stb headers use memset/memcpy without including string.h.
  make -C "$build" -j "$jobs" CC=emcc AR=emar CFLAGS="-O2 -include string.h" >/dev/null
  find "$build" -maxdepth 1 -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
  mkdir -p "$prefix/include/stb" "$prefix/lib/pkgconfig"
  cp "$build"/*.h "$prefix/include/stb/"
  # As the distribution's stb.pc: the headers are included by their bare names.
  cat >"$prefix/lib/pkgconfig/stb.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/stb
Name: stb
Description: single-file image and audio libraries (browser build)
Version: 0.0
Libs: -L\${libdir} -lstb
Cflags: -I\${includedir}
PC
}

for lib in libsdl2 libsdl2-mixer bullet sqlite3 libstb; do
  ensure "$lib"
done

# The header-only libraries, copied apart from the machine's /usr/include (whose
# C library headers must not reach emcc), keyed by their package versions.
header_packages=(libspdlog-dev libfmt-dev nlohmann-json3-dev libcli11-dev)
key=$(dpkg-query -W -f='${Package}=${Version}\n' "${header_packages[@]}" | sha1sum | cut -c1-12)
prefix="$cache/headers-$key"
if [ ! -e "$prefix/.built" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix/include"
  for d in spdlog fmt nlohmann CLI; do cp -a "/usr/include/$d" "$prefix/include/"; done
  touch "$prefix/.built"
fi
echo "prefix $prefix"

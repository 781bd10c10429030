#!/usr/bin/env bash
# The game for the browser: builds its libraries once (web/deps.sh, cached),
# then the game with emscripten into build-web/ (cupdrop.html, .js, .wasm, .data);
# with --serve it then serves the page on 127.0.0.1, on a free port it prints;
# with --test it runs the browser test (web/test.mjs) in headless Chromium,
# installing Chromium, the test's npm packages and the native game it compares
# with when they are missing.
#   ./web.sh [--serve | --test]
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
  ''|--serve|--test) ;;
  *) echo "usage: ./web.sh [--serve | --test]" >&2; exit 2 ;;
esac
jobs=${CUPDROP_WEB_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emscripten's JS optimiser needs acorn from there

prefixes=()
while read -r kind dir; do
  [ "$kind" = prefix ] && prefixes+=("$dir")
done < <(web/deps.sh)

pc=()
for p in "${prefixes[@]}"; do
  [ -d "$p/lib/pkgconfig" ] && pc+=("$p/lib/pkgconfig")
done
# The sysroot's own sdl2-config and SDL2 CMake files would bring in emscripten's
# SDL port (a download): pkg-config finds the cached SDL2 first.
EM_PKG_CONFIG_PATH=$(IFS=:; echo "${pc[*]}")
export EM_PKG_CONFIG_PATH
sdl=$(printf '%s\n' "${prefixes[@]}" | grep '/libsdl2-[0-9]' | head -1)

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCUPDROP_TESTS=OFF -DCUPDROP_BENCH=OFF \
  "-DCUPDROP_WEB_PREFIXES=$(IFS=';'; echo "${prefixes[*]}")" \
  -DSDL2_DIR="$sdl/lib/cmake/SDL2" >/dev/null
# A rebuild that configures again runs outside emcmake: give it the same search path.
export PKG_CONFIG_PATH=$EM_PKG_CONFIG_PATH
export PKG_CONFIG_LIBDIR=$(em-config CACHE 2>/dev/null || echo /usr/share/emscripten/cache)/sysroot/lib/pkgconfig
cmake --build build-web -j "$jobs" --target cupdrop
echo "web.sh: built build-web/src/app/cupdrop.html"
if [ "${1:-}" = --test ]; then
  # The lock file pins every package by version and checksum and names no
  # registry: npm takes them from the one it is configured with.
  if grep -q '"resolved"' web/package-lock.json; then
    echo "web.sh: web/package-lock.json names where its packages come from; strip its \"resolved\" fields" >&2
    exit 1
  fi
  missing=()
  command -v chromium >/dev/null || missing+=(chromium)
  command -v npm >/dev/null || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "web.sh: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get -o DPkg::Lock::Timeout=600 update -q >&2
    apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}" >&2
  fi
  if ! cmp -s web/package-lock.json web/node_modules/.cupdrop-installed; then
    (cd web && npm ci --no-audit --no-fund >&2 && cp package-lock.json node_modules/.cupdrop-installed)
  fi
  # The native game draws the pictures the page is compared with (test.sh's build).
  ./scripts/deps.sh
  if [ ! -f build-test/CMakeCache.txt ]; then
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
      -DCUPDROP_BENCH=OFF -DCUPDROP_WERROR=ON >/dev/null
  fi
  cmake --build build-test -j "$jobs" --target cupdrop
  exec node web/test.mjs --dir build-web/src/app --native build-test/src/app/cupdrop --shots build-web/shots
fi
if [ "${1:-}" = --serve ]; then
  # The loopback only: a development server, not one for the open network.
  exec python3 -u -m http.server 0 --bind 127.0.0.1 --directory build-web/src/app
fi

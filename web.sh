#!/usr/bin/env bash
# The game for the browser: builds its libraries once (web/deps.sh, cached),
# then the game with emscripten into build-web/ (cupdrop.html, .js, .wasm, .data);
# with --serve it then serves the page on 127.0.0.1, on a free port it prints.
#   ./web.sh [--serve]
set -euo pipefail
cd "$(dirname "$0")"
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
if [ "${1:-}" = --serve ]; then
  # The loopback only: a development server, not one for the open network.
  exec python3 -u -m http.server 0 --bind 127.0.0.1 --directory build-web/src/app
fi

#!/usr/bin/env bash
# Sets up, builds and runs the game. With a display it opens the window; with
# none it plays headless. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target cupdrop
# Without a sound card, skip the audio probing (and its noise) and play silently.
[ -e /dev/snd ] || export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/src/app/cupdrop "$@"
else
  echo "No display found: running headless."
  exec ./build/src/app/cupdrop --headless "$@"
fi

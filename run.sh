#!/usr/bin/env bash
# Sets up, builds and runs the game. With a display it opens the window. With
# none it plays the designed levels headless, each by its recorded solution,
# and prints what each one earned; given arguments, it runs the game headless
# with them instead. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target cupdrop levelcheck
# Without a sound card, skip the audio probing (and its noise) and play silently.
[ -e /dev/snd ] || export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/src/app/cupdrop "$@"
elif [ $# -eq 0 ]; then
  echo "No display found: playing the designed levels headless."
  exec ./build/tools/levelcheck/levelcheck --demo
else
  echo "No display found: running headless."
  exec ./build/src/app/cupdrop --headless "$@"
fi

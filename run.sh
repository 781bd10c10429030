#!/usr/bin/env bash
# Sets up, builds and runs the game. With a display it opens the window. With
# none (or one that cannot be opened) it plays the designed levels headless,
# each by its recorded solution, and prints what each one earned; given
# arguments, it runs the game headless with them instead. Extra arguments go
# to the game (see --help). JOBS sets the build's parallel jobs (default: one
# per processor).
#
# Everything but the game's own output goes to standard error, so that with
# --script standard output carries the script's JSON answers alone.
set -euo pipefail
cd "$(dirname "$0")"
jobs=${JOBS:-$(nproc)}
case "$jobs" in
  ''|*[!0-9]*|0) echo "run.sh: JOBS must be a whole number above 0, not '$jobs'" >&2; exit 2 ;;
esac
{
  ./scripts/deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  # The game and every tool the README names (see "Tools" there).
  cmake --build build -j "$jobs" --target cupdrop levelcheck tablegen crashcheck iconrender
} >&2
# Without a sound card, skip the audio probing (and its noise) and play silently.
[ -e /dev/snd ] || export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
headless() {
  if [ $# -eq 0 ]; then
    echo "Playing the designed levels headless." >&2
    exec ./build/tools/levelcheck/levelcheck --demo
  fi
  echo "Running headless." >&2
  exec ./build/src/app/cupdrop --headless "$@"
}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found." >&2
  headless "$@"
fi
# Exit code 3: the display named could not be opened (the game has said why).
rc=0
./build/src/app/cupdrop "$@" || rc=$?
if [ "$rc" -eq 3 ]; then
  headless "$@"
fi
exit "$rc"

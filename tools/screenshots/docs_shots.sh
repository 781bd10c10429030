#!/usr/bin/env bash
# Redraws the pictures in docs/screenshots/ from the real game window: each
# picture is the X server's copy of the window (on Xvfb, read by the window
# test's capture script), after a few driver lines have brought the game to
# that moment.
#   tools/screenshots/docs_shots.sh [BUILD]      (default BUILD: build-test)
# Needs the game and the xwindow_capture test tool built in BUILD, and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-test}
game=$build/src/app/cupdrop
cap=$build/tests/app/xwindow_capture
out=docs/screenshots
for f in "$game" "$cap"; do
  [ -x "$f" ] || { echo "docs_shots.sh: $f is not built (cmake --build $build)" >&2; exit 2; }
done
command -v xvfb-run >/dev/null || { echo "docs_shots.sh: xvfb-run is missing (./scripts/deps.sh installs it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NAME WxH LANGUAGE SETUP COMMANDS
# SETUP: preferences stored before the game starts ("" for a new player);
# COMMANDS: driver lines run in the window before the capture.
shot() {
  local name=$1 size=$2 lang=$3 setup=$4 commands=$5
  local dir=$work/$name
  mkdir -p "$dir/data"
  if [ -n "$setup" ]; then
    printf '%b\nframes 2\nquit\n' "$setup" |
      SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$game" --script - --data-dir "$dir/data" --seed 1 >/dev/null 2>&1
  fi
  env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy CUPDROP_CAPTURE_COMMANDS="$commands" \
    xvfb-run -a -s "-screen 0 ${size}x24" \
    tests/app/window_capture.sh "$game" "$cap" "$dir" --window "$size" --language "$lang" ||
    { cat "$dir/stderr.txt" >&2; return 1; }
  cp "$dir/window.png" "$out/$name.png"
  echo "$out/$name.png"
}

pour='drag /LevelParent/level01/char_1001 0.6 0 0.5'  # the default character skin is the container
shot play 540x960 zh "" 'frames 30'
shot pouring 540x960 en "" "frames 30\n$pour\nframes 40"
shot level-complete 540x960 zh "" "frames 30\n$pour\nwait 12"
shot shop 540x960 en "pref set key_playerCoin int 1200" 'frames 30\ntap /Canvas/Top/btn_shop\nframes 40'
shot level-46-tall 1080x2340 zh "pref set key_CurCountLevel int 45" 'frames 40'
shot level-57-tablet 1536x2048 en "pref set key_CurCountLevel int 56" 'frames 40'

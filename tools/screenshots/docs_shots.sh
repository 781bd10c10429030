#!/usr/bin/env bash
# Redraws the pictures in docs/screenshots/ from the real game window: each
# picture is the X server's copy of the window (on Xvfb), after a short driver
# script has brought the game to that moment.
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
  env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${size}x24" \
    bash -c '
      set -eu
      game=$1 cap=$2 dir=$3 size=$4 lang=$5 commands=$6 png=$7
      mkfifo "$dir/in"
      "$game" --script "$dir/in" --show --data-dir "$dir/data" --seed 1 --window "$size" --language "$lang" \
        >"$dir/answers.jsonl" 2>"$dir/stderr.txt" &
      pid=$!
      exec 3>"$dir/in"
      printf "%b\nlog\n" "$commands" >&3
      want=$(printf "%b\nlog\n" "$commands" | grep -c .)
      tries=0
      while [ "$(wc -l <"$dir/answers.jsonl")" -lt "$want" ]; do
        kill -0 "$pid" 2>/dev/null || { echo "the game ended early:" >&2; cat "$dir/stderr.txt" >&2; exit 1; }
        tries=$((tries + 1))
        [ "$tries" -lt 2400 ] || { echo "the game did not answer" >&2; kill "$pid"; exit 1; }
        sleep 0.05
      done
      "$cap" --name cupdrop --out "$png"
      echo quit >&3
      exec 3>&-
      wait "$pid"
    ' _ "$game" "$cap" "$dir" "$size" "$lang" "$commands" "$out/$name.png"
  echo "$out/$name.png"
}

pour='drag /LevelParent/level01/char_1001 0.6 0 0.5'  # the default character skin is the container
shot play 540x960 zh "" 'frames 30'
shot pouring 540x960 en "" "frames 30\n$pour\nframes 40"
shot level-complete 540x960 zh "" "frames 30\n$pour\nwait 12"
shot shop 540x960 en "pref set key_playerCoin int 1200" 'frames 30\ntap /Canvas/Top/btn_shop\nframes 40'
shot level-46-tall 1080x2340 zh "pref set key_CurCountLevel int 45" 'frames 40'
shot level-57-tablet 1536x2048 en "pref set key_CurCountLevel int 56" 'frames 40'

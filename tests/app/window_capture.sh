#!/bin/sh
# Run under an X server: starts the game windowed on a script read from a
# pipe, lets it draw some frames, has it write its own screenshot, then reads
# back what the X server shows of its window while that frame is up.
#   window_capture.sh GAME CAPTURE DIR [GAME OPTIONS...]
# Leaves DIR/game.png (the game's picture) and DIR/window.png (the window's).
# CUPDROP_CAPTURE_COMMANDS holds the driver lines run before the capture
# (default "frames 30"; \n between lines); DIR/data is the data folder.
set -eu
exe=$1 cap=$2 dir=$3
shift 3
mkfifo "$dir/in"
"$exe" --script "$dir/in" --show --data-dir "$dir/data" --seed 1 "$@" >"$dir/answers.jsonl" 2>"$dir/stderr.txt" &
pid=$!
exec 3>"$dir/in"
commands=${CUPDROP_CAPTURE_COMMANDS:-frames 30}
printf '%b\nscreenshot %s\nlog\n' "$commands" "$dir/game.png" >&3
want=$(($(printf '%b\n' "$commands" | grep -c .) + 2))
tries=0
while [ "$(wc -l <"$dir/answers.jsonl")" -lt "$want" ]; do
  kill -0 "$pid" 2>/dev/null || { echo "the game ended early" >&2; exit 1; }
  tries=$((tries + 1))
  [ "$tries" -lt 1200 ] || { echo "the game did not answer" >&2; kill "$pid"; exit 1; }
  sleep 0.05
done
"$cap" --name cupdrop --out "$dir/window.png"
echo quit >&3
exec 3>&-
wait "$pid"

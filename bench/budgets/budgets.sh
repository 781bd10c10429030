#!/usr/bin/env bash
# Start-up time and peak memory of the game executable, timed from outside the
# process, headless and in a real X window (on Xvfb when there is no display),
# beside a bare SDL2 + GLES 3 program that only opens its window; then the
# in-process shop frame benchmark. Builds a Release tree in build-budget first.
#
#   bench/budgets/budgets.sh [RUNS]      (RUNS start-ups of each kind, default 20)
#
# The first interactive frame: the driver's "frames 2" answer. Frame 1 runs
# the main scene's start-up, which builds the first level; frame 2 is the first
# to poll input (and, windowed, to draw) with that level in place. Its answer
# is flushed as soon as the frame ends, so the time from launch to that line
# is the start-up a player waits for; tearing down is not counted. Each run
# starts a new player (an empty data folder). The file cache stays warm.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-20}
build=build-budget
exe=$build/src/app/cupdrop

# Peak memory is read with GNU time (/usr/bin/time, package "time").
./scripts/deps.sh time
if [ -z "${CUPDROP_BUDGET_NO_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCUPDROP_TESTS=OFF >/dev/null
  nice cmake --build "$build" -j 4 --target cupdrop bench_budgets bare_window >/dev/null
fi
# The windowed figures are for a real window: without a display, run on Xvfb.
if [ -z "${DISPLAY:-}" ] && [ -z "${CUPDROP_BUDGET_XVFB:-}" ]; then
  exec env CUPDROP_BUDGET_XVFB=1 CUPDROP_BUDGET_NO_BUILD=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
bare=$build/bench/budgets/bare_window
work=$(mktemp -d /tmp/cupdrop-budgets-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Milliseconds from launch to the first interactive frame, one run.
start_ms() {
  local data=$work/data-$RANDOM$RANDOM
  local t0 t1 line
  t0=$EPOCHREALTIME
  coproc GAME { exec "$exe" --data-dir "$data" --seed 1 --script - "$@" 2>/dev/null; }
  echo "frames 2" >&"${GAME[1]}"
  IFS= read -r line <&"${GAME[0]}"
  t1=$EPOCHREALTIME
  echo "quit" >&"${GAME[1]}"
  wait "$GAME_PID" || true
  rm -rf "$data"
  case $line in *'"ok":true'*) ;; *) echo "start-up failed: $line" >&2; return 1 ;; esac
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}

# The same for the bare window program: launch to its "ready" line.
bare_ms() {
  local t0 t1 line
  t0=$EPOCHREALTIME
  coproc BARE { exec "$bare" 2>/dev/null; }
  IFS= read -r line <&"${BARE[0]}"
  t1=$EPOCHREALTIME
  echo >&"${BARE[1]}"
  wait "$BARE_PID" || true
  [ "$line" = ready ] || { echo "the bare window failed" >&2; return 1; }
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) * 1000 }'
}

# Median, smallest and largest of numbers on standard input.
summary() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f ms, min %.1f, max %.1f (%d runs)\n", m, v[1], v[NR], NR }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "== start-up to the first interactive frame (display $DISPLAY) =="
start_ms >/dev/null  # once to warm the file cache
start_ms --show >/dev/null
bare_ms >/dev/null
: > "$work/windowed" && : > "$work/bare"
# The game and the bare window take turns, so both meet the same machine load.
for _ in $(seq "$runs"); do
  start_ms --show >> "$work/windowed"
  bare_ms >> "$work/bare"
done
for _ in $(seq "$runs"); do start_ms; done | summary | sed "s/^/headless: /"
summary < "$work/windowed" | sed "s/^/windowed: /"
summary < "$work/bare" | sed "s/^/bare SDL2 + GLES 3 window: /"
awk -v g="$(median < "$work/windowed")" -v b="$(median < "$work/bare")" \
  'BEGIN { printf "windowed game / bare window: %.2fx (medians)\n", g / b }'

# The whole process (launch, first interactive frame, quit, tear-down), for
# comparison, when hyperfine is installed.
if command -v hyperfine >/dev/null; then
  printf 'frames 2\nquit\n' > "$work/start.txt"
  hyperfine -N --warmup 3 --runs "$runs" --style basic \
    --prepare "rm -rf $work/hf-data" \
    -n headless "$exe --data-dir $work/hf-data --seed 1 --script $work/start.txt" \
    -n windowed "$exe --data-dir $work/hf-data --seed 1 --script $work/start.txt --show"
fi

# Peak memory over a short session: start-up, ten seconds on the play screen,
# the shop opened, both its tabs shown and paged, closed, five seconds more.
cat > "$work/session.txt" <<'SCRIPT'
frames 600
tap /Canvas/Top/btn_shop
frames 60
tap /Canvas/ShopUI/Panel/tab_pin
frames 60
tap /Canvas/ShopUI/Panel/tab_skin
frames 60
tap /Canvas/ShopUI/btn_back
frames 300
quit
SCRIPT
echo "== peak resident memory over a short session =="
for kind in headless windowed; do
  extra=()
  [ "$kind" = windowed ] && extra=(--show)
  rm -rf "$work/rss-data"
  /usr/bin/time -f "%M" -o "$work/rss" "$exe" --data-dir "$work/rss-data" --seed 1 --script "$work/session.txt" \
    "${extra[@]}" > "$work/answers" 2>/dev/null
  if grep -q '"ok":false' "$work/answers"; then
    echo "the session failed:" >&2
    grep '"ok":false' "$work/answers" >&2
    exit 1
  fi
  awk -v k="$kind" '{ printf "%s: %.1f MB\n", k, $1 / 1024 }' "$work/rss"
done

echo "== frame time, play screen and shop =="
"$build/bench/budgets/bench_budgets" --benchmark_counters_tabular=true

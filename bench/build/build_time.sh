#!/usr/bin/env bash
# Build times, measured on a copy of this checkout (the tree itself is not
# touched): a clean Release build of everything (game, tools, tests,
# benchmarks), then one line changed in a src/level file and everything built
# again, then the game alone after another one-line change.
#   bench/build/build_time.sh [--jobs N] [--cores LIST] [--keep DIR] [FILE ...]
# --jobs   parallel jobs (default 2, the goal's small machine)
# --cores  run the builds on these processors only (taskset list, e.g. 2,3),
#          so that other work on the machine does not share them
# --keep   build in DIR and leave it there (default: a temporary folder)
# FILE     src/level files to change, one measurement each
#          (default: src/level/BallsController.cpp src/level/GameManager.cpp)
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=2
cores=""
keep=""
files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "build_time.sh: unknown option $1" >&2; exit 2 ;;
    *) files+=("$1"); shift ;;
  esac
done
case "$jobs" in ''|*[!0-9]*|0) echo "build_time.sh: --jobs must be a whole number above 0" >&2; exit 2 ;; esac
[ ${#files[@]} -gt 0 ] || files=(src/level/BallsController.cpp src/level/GameManager.cpp)
for f in "${files[@]}"; do
  [ -f "$f" ] || { echo "build_time.sh: no such file: $f" >&2; exit 2; }
done

./scripts/deps.sh
if [ -n "$keep" ]; then
  work=$keep
  rm -rf "$work"
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
# The files git knows, as they are now (uncommitted edits included).
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$work"

run=()
[ -n "$cores" ] && run=(taskset -c "$cores")
seconds() {  # seconds COMMAND...: runs it quietly and prints its wall time
  local start end
  start=$(date +%s.%N)
  "$@" >"$work/last.log" 2>&1 || { cat "$work/last.log" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }'
}

cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
echo "clean Release build of everything, -j$jobs${cores:+ on processors $cores}: $(seconds "${run[@]}" cmake --build "$work/build" -j "$jobs") s"
for f in "${files[@]}"; do
  echo "// changed" >>"$work/$f"
  echo "one line changed in $f, everything rebuilt: $(seconds "${run[@]}" cmake --build "$work/build" -j "$jobs") s"
  echo "// changed again" >>"$work/$f"
  echo "one line changed in $f, the game alone: $(seconds "${run[@]}" cmake --build "$work/build" -j "$jobs" --target cupdrop) s"
done

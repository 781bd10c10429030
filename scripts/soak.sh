#!/usr/bin/env bash
# Plays 2,000 levels headless in one game process: the designed levels in
# order by their recorded solutions, then the random part of the sequence by
# template name, with varied bonus-screen choices and rewarded-video answers
# (ready, not ready, failed, completed). Fails on a crash, a stuck player, an
# unexpected error log line, or memory that grows (peak RSS after 100 levels
# against the end). SEEDS="1 2" runs one process per seed, side by side.
#   LEVELS=2000 SEEDS=1 BUILD=build-crash scripts/soak.sh
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${LEVELS:-2000}
seeds=${SEEDS:-1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

crashcheck=$(scripts/build_crashcheck.sh)

out=$(mktemp -d /tmp/cupdrop-soak-XXXXXX)
pids=()
for seed in $seeds; do
  # The game's own log (stderr) goes to a file; the run's report to another.
  "$crashcheck" soak --levels "$levels" --seed "$seed" \
    >"$out/soak-$seed.txt" 2>"$out/game-$seed.log" &
  pids+=($!)
done
status=0
i=0
for seed in $seeds; do
  if ! wait "${pids[$i]}"; then status=1; fi
  i=$((i + 1))
  echo "== seed $seed"
  grep -v '^level counter [0-9]*: error' "$out/soak-$seed.txt" || true
done
echo "reports and game logs: $out"
exit $status

#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments while a player buys, collects
# coins and wins levels, starts it again on the same data folder every time,
# and checks that the shop file and the preferences load and that everything
# committed before each kill is there. Then kills it inside purchases in the
# shop and checks after each restart that the item and its price came back
# together or not at all (no free item, no price paid for nothing). Prints
# the figures of each run as one JSON line.
#   KILLS=300 SEED=1 MODE=both BUILD=build-crash scripts/crash_consistency.sh
# MODE: random (the first run only), purchases (the second only) or both.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${KILLS:-300}
seed=${SEED:-1}
mode=${MODE:-both}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

crashcheck=$(scripts/build_crashcheck.sh)

run() {
  # The player's folder is kept when the run fails, for a look at the files.
  local data
  data=$(mktemp -d /tmp/cupdrop-crash-XXXXXX)
  if "$crashcheck" kill --kills "$kills" --seed "$seed" --data-dir "$data/data" "$@"; then
    rm -rf "$data"
  else
    echo "failed; the player's folder and the game's log are in $data" >&2
    return 1
  fi
}

status=0
case "$mode" in
  random) run || status=1 ;;
  purchases) run --purchases || status=1 ;;
  both) run || status=1; run --purchases || status=1 ;;
  *) echo "MODE must be random, purchases or both" >&2; exit 2 ;;
esac
exit $status

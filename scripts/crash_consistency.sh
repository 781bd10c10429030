#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments while a player buys, collects
# coins and wins levels, starts it again on the same data folder every time,
# and checks that the shop file and the preferences load and that everything
# committed before each kill is there. Prints the figures as one JSON line.
#   KILLS=300 SEED=1 BUILD=build-crash scripts/crash_consistency.sh
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${KILLS:-300}
seed=${SEED:-1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

crashcheck=$(scripts/build_crashcheck.sh)

# The player's folder is kept when the run fails, for a look at the files.
data=$(mktemp -d /tmp/cupdrop-crash-XXXXXX)
if "$crashcheck" kill --kills "$kills" --seed "$seed" --data-dir "$data/data"; then
  rm -rf "$data"
else
  echo "failed; the player's folder and the game's log are in $data" >&2
  exit 1
fi

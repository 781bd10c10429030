#!/usr/bin/env bash
# Builds the crashcheck tool in BUILD (default build-crash) and prints its
# path; shared by the crash and soak runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-crash}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" \
    -DCUPDROP_BENCH=OFF >/dev/null
fi
nice cmake --build "$build" -j "${JOBS:-4}" --target crashcheck >/dev/null
echo "$build/tools/crashcheck/crashcheck"

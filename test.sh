#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a normal build, then
# one under AddressSanitizer + UndefinedBehaviorSanitizer (its own folder).
# Both build with warnings as errors, so a new warning fails the run. The
# normal build compiles every game and engine source file on its own, without
# the shared precompiled header, and every header on its own, so a file that
# misses an include fails the run; the tests and tools, and the whole
# sanitizer build, keep their unity batches and the shared header. The
# sanitizer build sweeps a spread of the designed levels where the normal
# build plays them all (see README, "Tests").
# JOBS sets the parallel jobs of the builds and the test runs (default: one per
# processor).
set -euo pipefail
cd "$(dirname "$0")"
jobs=${JOBS:-$(nproc)}
case "$jobs" in
  ''|*[!0-9]*|0) echo "test.sh: JOBS must be a whole number above 0, not '$jobs'" >&2; exit 2 ;;
esac
./scripts/deps.sh
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

echo "== normal build =="
# Tests need no full optimisation, and the benchmarks have their own build
# (see README), so this build stays quick on a small machine.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" -DCUPDROP_BENCH=OFF -DCUPDROP_WERROR=ON -DCUPDROP_HEADER_CHECK=ON -DCUPDROP_SOURCE_CHECK=ON -DCUPDROP_UNITY=ON -DCUPDROP_PCH=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
# Line tables are enough for sanitizer reports and keep this build quick.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCUPDROP_SANITIZE=ON -DCUPDROP_BENCH=OFF -DCUPDROP_WERROR=ON -DCUPDROP_UNITY=ON -DCUPDROP_PCH=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

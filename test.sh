#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite twice: a normal build, then
# one under AddressSanitizer + UndefinedBehaviorSanitizer (its own folder).
# Both build with warnings as errors, so a new warning fails the run. The
# normal build also compiles every header on its own; the sanitizer build
# compiles each source file on its own (no unity batches), so a missing
# include fails one of the two.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

echo "== normal build =="
# Tests need no full optimisation, and the benchmarks have their own build
# (see README), so this build stays quick on a small machine.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" -DCUPDROP_BENCH=OFF -DCUPDROP_WERROR=ON -DCUPDROP_HEADER_CHECK=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
# Line tables are enough for sanitizer reports and keep this build quick.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCUPDROP_SANITIZE=ON -DCUPDROP_BENCH=OFF -DCUPDROP_WERROR=ON -DCUPDROP_UNITY=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

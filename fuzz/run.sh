#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer,
# the whole game instrumented) in build-fuzz, runs each for SECONDS (default
# 600) side by side, then merges what they found into fuzz/corpus/<target>.
#   fuzz/run.sh [SECONDS]          build and run all three
#   FUZZ_TARGETS="script" fuzz/run.sh 60
# Crashes, hangs and allocations over the limit land in build-fuzz/fuzz/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-600}
targets=${FUZZ_TARGETS:-"table_stream prefab script"}
jobs=${FUZZ_BUILD_JOBS:-4}

./fuzz/setup.sh
export CC=clang-14 CXX=clang++-14
cmake -S . -B build-fuzz -G Ninja -DCUPDROP_FUZZ=ON -DCUPDROP_TESTS=OFF -DCUPDROP_BENCH=OFF -DCUPDROP_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1" "-DCMAKE_C_FLAGS_RELEASE=-O1 -g1" \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
build=()
for t in $targets; do build+=(--target "fuzz_$t"); done
nice cmake --build build-fuzz -j "$jobs" "${build[@]}"

# The real files each reader meets, besides the committed corpus.
seeds() {
  case $1 in
    table_stream) echo "$root/assets/Config $root/tests/config/fixtures" ;;
    prefab) echo "$root/assets/levels $root/assets/prefab $root/assets/scenes $root/tests/app/levels $root/tests/tools/levels" ;;
    script) echo "$root/assets/levels/solutions" ;;
  esac
}

# A smaller quarantine keeps the RSS limit about what the readers allocate.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for t in $targets; do
  out="$root/build-fuzz/fuzz/$t"
  mkdir -p "$out/found" "$out/artifacts" "$root/fuzz/corpus/$t"
  dict=()
  [ -f "$root/fuzz/dict/$t.dict" ] && dict=(-dict="$root/fuzz/dict/$t.dict")
  # -rss_limit_mb and -malloc_limit_mb catch runaway allocation, -timeout a hang.
  (cd "$out" && exec "$root/build-fuzz/fuzz/fuzz_$t" -jobs=1 -max_total_time="$seconds" -rss_limit_mb=1024 \
     -malloc_limit_mb=256 -timeout=10 -print_final_stats=1 -artifact_prefix="$out/artifacts/" "${dict[@]}" \
     "$out/found" "$root/fuzz/corpus/$t" $(seeds "$t")) &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done

for t in $targets; do
  out="$root/build-fuzz/fuzz/$t"
  # Keep what reaches edges the real files do not: the seeds go in first and
  # come out again, so the committed corpus holds only what fuzzing found.
  rm -rf "$out/merged" && mkdir -p "$out/merged"
  n=0
  for f in $(find $(seeds "$t") -type f); do n=$((n + 1)); cp "$f" "$out/merged/seed-$n"; done
  "$root/build-fuzz/fuzz/fuzz_$t" -merge=1 -use_counters=0 -rss_limit_mb=1024 -timeout=10 "$out/merged" \
    "$root/fuzz/corpus/$t" "$out/found" >"$out/merge.log" 2>&1
  rm -f "$out/merged"/seed-*
  rm -rf "$root/fuzz/corpus/$t" && mv "$out/merged" "$root/fuzz/corpus/$t"
  echo "== $t: $(ls "$root/fuzz/corpus/$t" | wc -l) inputs kept; $(grep -h 'stat::' "$out"/fuzz-0.log | tr '\n' ' ')"
  ls "$out/artifacts" | sed "s|^|   found: $out/artifacts/|"
done
exit $status

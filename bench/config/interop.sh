#!/bin/sh
# Two-way check of our table streams against the .NET binary formatter (Mono):
# every packaged table as we write it is read by Mono into the game's classes
# and written back by Mono; we read Mono's stream, and both must dump the same.
# Then the same 10,000-item shop table is timed on both sides.
#
#   bench/config/interop.sh [--install] [BUILD_DIR]
#
# BUILD_DIR holds tools/tablegen/tablegen and bench/config/bench_config
# (default: build). Without Mono the script says that nothing was checked and
# exits 1, unless --install is given, which installs mono-mcs and mono-runtime
# through scripts/deps.sh (as root; otherwise it prints the line to run).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
install=0
build="$root/build"
for arg in "$@"; do
  case "$arg" in
    --install) install=1 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) build=$(cd "$arg" && pwd) ;;
  esac
done

if ! command -v mcs >/dev/null 2>&1 || ! command -v mono >/dev/null 2>&1; then
  if [ "$install" = 1 ]; then
    "$root/scripts/deps.sh" mono-mcs mono-runtime
  else
    echo "interop: Mono (mcs, mono) is not installed, so nothing was checked; run with --install to install it" >&2
    exit 1
  fi
fi

tablegen="$build/tools/tablegen/tablegen"
[ -x "$tablegen" ] || { echo "interop: $tablegen not found; build first"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/tools/nrbf-interop/build.sh" "$work/mono" >/dev/null
interop="mono $work/mono/public/interop.exe"

status=0
for json in "$root"/content/tables/*.json; do
  name=$(basename "$json" .json)
  "$tablegen" pack "$name" "$json" "$work/$name.ours.bytes"
  $interop dump "$work/$name.ours.bytes" > "$work/$name.mono.txt"
  $interop roundtrip "$work/$name.ours.bytes" "$work/$name.mono.bytes"
  "$tablegen" dump "$work/$name.ours.bytes" > "$work/$name.ours.json"
  "$tablegen" dump "$work/$name.mono.bytes" > "$work/$name.back.json"
  records=$(($(wc -l < "$work/$name.mono.txt") - 1))
  if cmp -s "$work/$name.ours.json" "$work/$name.back.json"; then
    echo "interop: $name: Mono read our $records records and we read Mono's stream back unchanged"
  else
    echo "interop: $name: MISMATCH"
    diff "$work/$name.ours.json" "$work/$name.back.json" | head -20
    status=1
  fi
done

echo "interop: timing a 10000-item shop table"
$interop bench 10000 20 > "$work/mono.txt"
cat "$work/mono.txt" | sed 's/^/  mono: /'
bench="$build/bench/config/bench_config"
if [ -x "$bench" ]; then
  "$bench" --benchmark_filter='ShopTable' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null > "$work/ours.csv"
  awk -F, -v mono="$work/mono.txt" '
    BEGIN {
      while ((getline line < mono) > 0) {
        n = split(line, f, " ");
        if (f[1] == "write_seconds") mw = f[2] * 1000;
        if (f[1] == "read_seconds") mr = f[2] * 1000;
      }
    }
    /_median"/ {
      gsub(/"/, "", $1);
      ms = $4;  # cpu_time, in the unit column ($5), milliseconds here
      if ($1 ~ /Write/) printf "  ours: write %.2f ms, %.1fx faster than Mono (%.1f ms)\n", ms, mw / ms, mw;
      if ($1 ~ /Read/) printf "  ours: read %.2f ms, %.1fx faster than Mono (%.1f ms)\n", ms, mr / ms, mr;
    }' "$work/ours.csv"
fi
exit $status

#!/bin/sh
# Builds the interop program into OUT (default: a temporary folder), once per
# way the table base class can declare its map: public/, private/ and
# protected/, each with cupdrop.dll and interop.exe; and renamed/, whose
# classes come from an assembly with another name (GameTables.dll).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$(mktemp -d)}
for access in public private protected renamed; do
  mkdir -p "$out/$access"
  define=""
  lib=cupdrop
  [ "$access" = private ] && define="-define:DATAS_PRIVATE"
  [ "$access" = protected ] && define="-define:DATAS_PROTECTED"
  [ "$access" = renamed ] && define="-define:LIBRARY_RENAMED" && lib=GameTables
  mcs -nologo -optimize+ $define -target:library -out:"$out/$access/$lib.dll" "$here/Tables.cs"
  mcs -nologo -optimize+ $define -r:"$out/$access/$lib.dll" -out:"$out/$access/interop.exe" "$here/Interop.cs"
done
echo "$out"

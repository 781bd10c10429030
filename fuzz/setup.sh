#!/usr/bin/env bash
# Installs what the fuzz build needs on top of the normal build: clang and its
# runtime libraries (libFuzzer, the sanitizers). As root it runs apt-get itself.
set -euo pipefail
cd "$(dirname "$0")/.."
exec ./scripts/deps.sh clang-14 libclang-rt-14-dev

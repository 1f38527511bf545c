#!/usr/bin/env bash
# Builds the fuzz targets with clang into the given folder. Usage: build_fuzz.sh BUILD_DIR CLANGXX
set -euo pipefail
cmake -S "$(dirname "$0")" -B "$1" -G Ninja -DCMAKE_CXX_COMPILER="$2" >/dev/null
cmake --build "$1"

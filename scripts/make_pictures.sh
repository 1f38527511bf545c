#!/usr/bin/env bash
# Redraws the program's pictures and icons into resources/ (committed). Builds the small drawing
# program in scripts/make_pictures/ first. The output is the same on every run; check with
# `git status resources/` afterwards.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${root}/build/make_pictures"

cmake -S "${root}/scripts/make_pictures" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "${build}" >/dev/null
"${build}/make_pictures" "${root}/resources"
echo "pictures written to ${root}/resources"

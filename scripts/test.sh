#!/usr/bin/env bash
# Sets everything up, builds Varnel and runs every test, offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --preset default

#!/usr/bin/env bash
# Builds Varnel with AddressSanitizer and UndefinedBehaviorSanitizer in build/sanitize and runs the
# suite there, offscreen: any finding fails the test that made it. The packaging tests are left to
# the ordinary build (test.sh), and so are the fuzz targets, which are built with both sanitizers
# already; the preset leaves them out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

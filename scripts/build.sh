#!/usr/bin/env bash
# Configures and builds Varnel, its tests and its benchmark in build/default.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default

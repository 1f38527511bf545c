#!/usr/bin/env bash
# Sets everything up, builds Varnel and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
exec build/default/varnel

#!/usr/bin/env bash
# Sets up, builds the benchmark and runs it in the current directory: Varnel's three figures
# against fio's on one directory; with --depth N --threads T, Varnel's engine at that depth
# against fio's io_uring engine, every phase timed for --seconds. Options go to varnel_bench
# (--help lists them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(
    cd "$root"
    scripts/setup.sh
    cmake --preset default >/dev/null
    cmake --build --preset default --target varnel_bench
)
exec "$root/build/default/bench/varnel_bench" "$@"

#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time over a copy of its seed corpus, so that what it
# finds on the way stays out of the repository. Usage: run_fuzz.sh TARGET SEED_DIR SECONDS
set -euo pipefail
target=$1 seeds=$2 seconds=$3
work=$(mktemp -d "${TMPDIR:-/var/tmp}/varnel-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/crashes"
cp -r "$seeds"/. "$work/corpus/"
# A crash, a leak, an input slower than 10 s or one that takes more than 2 GB fails the test and
# names the input that did it.
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$work/corpus" 2>&1 | tail -n 40
status=${PIPESTATUS[0]}
for input in "$work"/crashes/*; do
    [[ -e $input ]] || continue
    echo "input that failed ($input), base64:"
    base64 "$input" | head -c 4000
    echo
done
exit "$status"

#!/bin/bash
# Measures how long the window takes from a press of Abort to the end of the run, on a disk that
# delivers only 10 MB/s: a loop device whose I/O is throttled by a blkio cgroup. The window runs
# under Xvfb and is driven with real clicks (xdotool). The end of the run is seen from outside as
# the test file vanishing; it comes after the run's 250 ms pause, just before the idle look.
#
#   sudo scripts/abort_latency.sh [path/to/varnel] [rounds]
#
# Needs root (loop device, mount, cgroup v1 blkio), Xvfb, xdotool and mkfs.ext4. Everything it
# sets up is removed on exit, also when it is interrupted.
set -euo pipefail

PROGRAM=$(readlink -f "${1:-build/default/varnel}")
ROUNDS=${2:-3}
THROTTLE_BPS=$((10 * 1024 * 1024))
TEST_SIZE_MB=2000
WORK=$(mktemp -d /var/tmp/varnel-abort-XXXXXX)
IMAGE=$WORK/disk.img
MOUNT=$WORK/mnt
CGROUP=/sys/fs/cgroup/blkio/varnel-abort-$$
LOOP=""
XVFB_PID=""
APP_PID=""

cleanup() {
    set +e
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    mountpoint -q "$MOUNT" && umount "$MOUNT"
    [ -n "$LOOP" ] && losetup -d "$LOOP"
    [ -d "$CGROUP" ] && rmdir "$CGROUP"
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM HUP

[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root" >&2; exit 2; }
[ -d /sys/fs/cgroup/blkio ] || { echo "needs the cgroup v1 blkio controller" >&2; exit 2; }

truncate -s 2600M "$IMAGE"
mkfs.ext4 -q -F "$IMAGE"
LOOP=$(losetup --find --show "$IMAGE")
mkdir -p "$MOUNT"
mount "$LOOP" "$MOUNT"
DEVICE=$(lsblk -ndo MAJ:MIN "$LOOP" | tr -d ' ')
mkdir "$CGROUP"
echo "$DEVICE $THROTTLE_BPS" > "$CGROUP/blkio.throttle.write_bps_device"
echo "$DEVICE $THROTTLE_BPS" > "$CGROUP/blkio.throttle.read_bps_device"

pids=()
source "$(dirname "$0")/lib/x_display.sh"
start_x_display "$WORK"
XVFB_PID=${pids[0]}

# The program (and so the disk I/O of its runs) in the throttled cgroup, its temporary
# directory on the throttled disk.
sh -c "echo \$\$ > $CGROUP/cgroup.procs; exec env TMPDIR=$MOUNT/ QT_QPA_PLATFORM=xcb $PROGRAM" \
    >/dev/null 2>&1 &
APP_PID=$!
WINDOW=$(xdotool search --sync --onlyvisible --pid "$APP_PID" | head -1)
sleep 1

click() { xdotool mousemove --window "$WINDOW" "$1" "$2" click 1; }
test_file() { find "$MOUNT" -maxdepth 1 -name 'VRN*' -size +30M | head -1; }
now_ms() { date +%s%3N; }

# Test size 2000 MB: a click into the size field, select all, type.
click 110 26
xdotool key --window "$WINDOW" ctrl+a
xdotool type --window "$WINDOW" "$TEST_SIZE_MB"

for round in $(seq "$ROUNDS"); do
    click 36 236 # Run
    # Mid-write: the file has grown past 30 MB (three seconds at 10 MB/s).
    for _ in $(seq 600); do [ -n "$(test_file)" ] && break; sleep 0.05; done
    [ -n "$(test_file)" ] || { echo "round $round: the run did not start" >&2; exit 1; }
    sleep 0.$((RANDOM % 10))
    file=$(test_file)
    click 36 236 # Abort
    # Stamped when xdotool has handed the click to the X server: the rest is the program's.
    start=$(now_ms)
    bytes_at_abort=$(stat -c %s "$file" 2>/dev/null || echo 0)
    while [ -n "$(find "$MOUNT" -maxdepth 1 -name 'VRN*' | head -1)" ]; do
        [ $(($(now_ms) - start)) -gt 60000 ] && { echo "round $round: no end after 60 s" >&2; exit 1; }
        sleep 0.01
    done
    echo "round $round: Abort to end of run $(($(now_ms) - start)) ms" \
        "(file at $((bytes_at_abort / 1048576)) MB when Abort was pressed)"
    sleep 1
done

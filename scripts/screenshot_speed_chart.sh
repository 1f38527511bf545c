#!/usr/bin/env bash
# Takes docs/screenshots/speed-over-time.png: the Speed over time window after a 40 MB run on a
# disk held to 10 MB/s, so each phase lasts seconds and its curve shows. The disk is a loop
# device over a file with ext4 on it, mounted in a private mount namespace; the program runs in
# a blkio cgroup that throttles it. Needs root, Xvfb, xdotool, xclip and ImageMagick.
#   scripts/screenshot_speed_chart.sh [path/to/varnel]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:-${root}/build/default/varnel}"
[[ -x "${program}" ]] || { echo "speed chart shot: no program at ${program}" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || { echo "speed chart shot: needs root (loop device, cgroup)" >&2; exit 1; }

# The mount must be seen by the program alone: run the rest in a mount namespace of its own.
if [[ -z "${VARNEL_SHOT_PRIVATE:-}" ]]; then
    VARNEL_SHOT_PRIVATE=1 exec unshare -m --propagation private "$0" "${program}"
fi

source "${root}/scripts/lib/x_display.sh"
start_x_session_work
loop=""
group=""
cleanup() {
    for pid in "${pids[@]}"; do kill "${pid}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    umount "${work}/disk" 2>/dev/null || true
    [[ -n "${loop}" ]] && losetup -d "${loop}" 2>/dev/null || true
    [[ -n "${group}" ]] && rmdir "${group}" 2>/dev/null || true
    rm -rf "${work}"
}
trap cleanup EXIT

# The disk: 128 MB, ext4, on a loop device of its own.
truncate -s 128M "${work}/disk.img"
loop="$(losetup -f --show --direct-io=on "${work}/disk.img")"
mkfs.ext4 -q "${loop}"
mkdir -p "${work}/disk" "${work}/home/Documents"
mount "${loop}" "${work}/disk"
device="$(lsblk -dno MAJ:MIN "${loop}" | tr -d ' ')"

# 10 MB/s each way (cgroup v1 blkio throttle, or v2 io.max where that is what is mounted).
rate=10485760
if [[ -d /sys/fs/cgroup/blkio ]]; then
    group="/sys/fs/cgroup/blkio/varnel-shot-$$"
    mkdir "${group}"
    echo "${device} ${rate}" >"${group}/blkio.throttle.write_bps_device"
    echo "${device} ${rate}" >"${group}/blkio.throttle.read_bps_device"
elif [[ -f /sys/fs/cgroup/cgroup.controllers ]]; then
    group="/sys/fs/cgroup/varnel-shot-$$"
    mkdir "${group}"
    echo "${device} wbps=${rate} rbps=${rate}" >"${group}/io.max"
else
    echo "speed chart shot: no cgroup to throttle with" >&2
    exit 1
fi

start_x_display "${work}" || { echo "speed chart shot: no display" >&2; exit 1; }
(
    echo "${BASHPID}" >"${group}/cgroup.procs"
    HOME="${work}/home" TMPDIR="${work}/disk" XDG_CONFIG_HOME="${work}/home/.config" \
        QT_QPA_PLATFORM=xcb exec "${program}"
) >"${work}/varnel.log" 2>&1 &
varnel=$!
pids+=("${varnel}")

# Opens the menu with the right mouse button at client point x y and chooses an entry: the
# number of Down presses that reach it (a result field's own Copy is disabled with nothing
# selected, so Select All comes first there). Keys go only to an open menu: while a run keeps
# the program busy, a key pressed before the menu shows would reach the Abort button.
menu_open() { (($(xdotool search --onlyvisible --pid "${varnel}" 2>/dev/null | wc -l) > 1)); }
choose_at() {
    xdotool mousemove --window "${main}" "$1" "$2" click 3
    for _ in $(seq 50); do menu_open && break; sleep 0.1; done
    menu_open || return 0
    for _ in $(seq "$3"); do xdotool key Down; done
    xdotool key Return
    for _ in $(seq 50); do menu_open || break; sleep 0.1; done
}

main="$(window_named '^Varnel v')"
sleep 1
# A 40 MB run in the throttled folder.
xdotool mousemove --window "${main}" 115 27 click 1
xdotool key ctrl+a
xdotool type 40
xdotool mousemove --window "${main}" 36 236 click 1

# The run has ended once Copy results puts its last line on the clipboard.
printf 'none' | xclip -i -selection clipboard
for _ in $(seq "${VARNEL_SHOT_WAIT_S:-240}"); do
    sleep 1
    choose_at 14 310 1
    if xclip -o -selection clipboard 2>/dev/null | grep -q '^Random access:'; then break; fi
done
xclip -o -selection clipboard

choose_at 150 240 3
chart="$(window_named '^Speed over time$')"
sleep 1
mkdir -p "${root}/docs/screenshots"
import -window "${chart}" -strip -define png:exclude-chunks=date,time \
    "${root}/docs/screenshots/speed-over-time.png"
echo "speed chart shot: wrote docs/screenshots/speed-over-time.png"

#!/usr/bin/env bash
# Takes docs/screenshots/main-window-after-run.png and docs/screenshots/speed-over-time-saved.png:
# the main window after a run of 1000 MB on a fast disk (ext4 on a loop device over a file in
# tmpfs, so the lines carry four-digit rates), and Speed over time after a second run with the
# first one's saved record added. Everything lives in a mount namespace of its own.
# Needs root, Xvfb, xdotool, xclip and ImageMagick.
#   scripts/screenshot_after_run.sh [path/to/varnel]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${1:-${root}/build/default/varnel}"
[[ -x "${program}" ]] || { echo "after-run shot: no program at ${program}" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || { echo "after-run shot: needs root (loop device, mounts)" >&2; exit 1; }
if [[ -z "${VARNEL_SHOT_PRIVATE:-}" ]]; then
    VARNEL_SHOT_PRIVATE=1 exec unshare -m --propagation private "$0" "${program}"
fi

source "${root}/scripts/lib/x_display.sh"
start_x_session_work
loop=""
cleanup() {
    for pid in "${pids[@]}"; do kill "${pid}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    umount "${work}/disk" 2>/dev/null || true
    [[ -n "${loop}" ]] && losetup -d "${loop}" 2>/dev/null || true
    umount "${work}/ram" 2>/dev/null || true
    rm -rf "${work}"
}
trap cleanup EXIT

# The fast disk: 1.2 GB of ext4 on a loop device over a file held in memory.
mkdir -p "${work}/ram" "${work}/disk" "${work}/home/Documents"
mount -t tmpfs -o size=1300m tmpfs "${work}/ram"
truncate -s 1200M "${work}/ram/disk.img"
loop="$(losetup -f --show --direct-io=on "${work}/ram/disk.img")"
mkfs.ext4 -q "${loop}"
mount "${loop}" "${work}/disk"

start_x_display "${work}" || { echo "after-run shot: no display" >&2; exit 1; }
HOME="${work}/home" TMPDIR="${work}/disk" XDG_CONFIG_HOME="${work}/home/.config" \
    QT_QPA_PLATFORM=xcb "${program}" >"${work}/varnel.log" 2>&1 &
varnel=$!
pids+=("${varnel}")

menu_open() { (($(xdotool search --onlyvisible --pid "${varnel}" 2>/dev/null | wc -l) > 1)); }
# The results menu at client point x y of the main window, entry reached by n Down presses.
choose_at() {
    xdotool mousemove --window "${main}" "$1" "$2" click 3
    for _ in $(seq 50); do menu_open && break; sleep 0.1; done
    menu_open || return 0
    for _ in $(seq "$3"); do xdotool key Down; done
    xdotool key Return
    for _ in $(seq 50); do menu_open || break; sleep 0.1; done
}
# Waits for the run to end: Copy results then puts its random line on the clipboard.
wait_for_run() {
    printf 'none' | xclip -i -selection clipboard
    for _ in $(seq 240); do
        sleep 1
        choose_at 14 310 1
        if xclip -o -selection clipboard 2>/dev/null | grep -q '^Random access:'; then return 0; fi
    done
    echo "after-run shot: the run did not end" >&2
    return 1
}
# Types a path into the file dialog that has just opened and accepts it.
answer_dialog() {
    local dialog
    dialog="$(window_named "$1")"
    sleep 1
    # With no window manager the keys go to the window under the pointer.
    xdotool mousemove --window "${dialog}" 20 20
    xdotool key ctrl+a
    xdotool type "$2"
    xdotool key Return
    sleep 1
}
shoot() {
    import -window "$1" -strip -define png:exclude-chunks=date,time "$2"
    echo "after-run shot: wrote $2"
}

main="$(window_named '^Varnel v')"
sleep 1
xdotool mousemove --window "${main}" 115 27 click 1
xdotool key ctrl+a
xdotool type "${VARNEL_SHOT_MB:-1000}"
xdotool mousemove --window "${main}" 36 236 click 1
wait_for_run
xclip -o -selection clipboard
mkdir -p "${root}/docs/screenshots"
sleep 1
shoot "${main}" "${root}/docs/screenshots/main-window-after-run.png"

# The first run kept as JSON, a second run, then the chart with the first laid over it.
choose_at 14 310 2
answer_dialog '^Save results$' "${work}/home/Documents/first.json"
sleep 61 # the second run starts in another minute, so the legend tells them apart by time
xdotool mousemove --window "${main}" 36 236 click 1
wait_for_run
choose_at 150 240 3
chart="$(window_named '^Speed over time$')"
sleep 1
xdotool mousemove --window "${chart}" 60 462 click 1
answer_dialog '^Add saved run$' "${work}/home/Documents/first.json"
sleep 1
shoot "${chart}" "${root}/docs/screenshots/speed-over-time-saved.png"

#!/usr/bin/env bash
# The main window under a real X server, as a user meets it: the titles that the window manager
# reads (the window's and the size warning's), and clicks at several points of radio buttons, check boxes and path items, far from
# their marks and captions. Each click is judged by the picture of the control's mark.
#   window_under_x.sh path/to/varnel
# Exits 77 (skipped) when Xvfb, xdotool, xprop or ImageMagick is missing.
set -euo pipefail

program="$1"
for tool in Xvfb xdotool xprop import convert; do
    command -v "${tool}" >/dev/null || { echo "window_under_x: no ${tool}, skipped"; exit 77; }
done

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x_display.sh"
start_x_session_work

fail() {
    echo "window_under_x: $*" >&2
    exit 1
}

start_x_display "${work}" || fail "no display"

mkdir -p "${work}/home" "${work}/tmp"
HOME="${work}/home" TMPDIR="${work}/tmp" QT_QPA_PLATFORM=xcb "${program}" \
    >"${work}/varnel.log" 2>&1 &
pids+=($!)

main=""
for _ in $(seq 100); do
    main="$(xdotool search --onlyvisible --name '^Varnel' 2>/dev/null | head -n 1 || true)"
    [[ -n "${main}" ]] && break
    sleep 0.1
done
[[ -n "${main}" ]] || fail "no main window; program said: $(cat "${work}/varnel.log")"
sleep 1

# The title exactly as the desktop shows it, nothing appended.
title="$(xprop -id "${main}" _NET_WM_NAME)"
[[ "${title}" == '_NET_WM_NAME(UTF8_STRING) = "Varnel v2.10"' ]] || fail "title is ${title}"

# The pixel signature of a rectangle of the window (client coordinates: x y width height).
picture() {
    import -window "${main}" "${work}/shot.png"
    convert "${work}/shot.png" -crop "$3x$4+$1+$2" +repage -format '%#' info:
}
# A click at client point x y, then the pointer away from every control, so hover is not seen.
click() {
    xdotool mousemove --window "${main}" "$1" "$2" click 1
    xdotool mousemove --window "${main}" 176 270
}
# Waits (up to 5 s, for a busy machine) until the picture of a rectangle is, or is not, a value.
#   await is|not VALUE x y width height MESSAGE
await() {
    local want="$1" value="$2" message="$7" now=""
    for _ in $(seq 25); do
        sleep 0.2
        now="$(picture "$3" "$4" "$5" "$6")"
        if [[ "${want}" == is && "${now}" == "${value}" ]] ||
            [[ "${want}" == not && "${now}" != "${value}" ]]; then
            return 0
        fi
    done
    fail "${message}"
}

# Marks: the cache radio buttons sit at x 16 in the window (group 8 + 8), 17 high; the check
# box cFlushCache at x 32, y 144. Each mark is within the first 16 pixels of its control.
disabled_mark=(16 112 16 17)
enabled_mark=(16 128 16 17)
flush_mark=(32 144 16 17)

enabled_off="$(picture "${enabled_mark[@]}")"
disabled_on="$(picture "${disabled_mark[@]}")"
for x in 150 200 240; do
    click "${x}" 136 # inside cCacheEnabled (233 wide), far right of "Enabled"
    await not "${enabled_off}" "${enabled_mark[@]}" "a click at x ${x} in cCacheEnabled did not check it"
    await not "${disabled_on}" "${disabled_mark[@]}" \
        "a click at x ${x} in cCacheEnabled left cCacheDisabled checked"
    click "${x}" 113 # inside cCacheDisabled, at its top row of pixels
    await is "${enabled_off}" "${enabled_mark[@]}" "a click at x ${x} in cCacheDisabled did not check it"
done

# Enabled checks both refinements; a click far right in cFlushCache toggles it.
flush_disabled="$(picture "${flush_mark[@]}")"
click 100 140
await not "${flush_disabled}" "${flush_mark[@]}" "checking cCacheEnabled did not enable cFlushCache"
sleep 0.5
flush_before="$(picture "${flush_mark[@]}")"
for x in 200 280; do
    click "${x}" 152
    await not "${flush_before}" "${flush_mark[@]}" "a click at x ${x} in cFlushCache did not toggle it"
    click "${x}" 152
    await is "${flush_before}" "${flush_mark[@]}" \
        "a second click at x ${x} in cFlushCache did not toggle it back"
done

# cPath: 184, 8, 121 x 81. Its items' rows, clicked at their right ends.
path_mark=(185 20 18 66)
path_before="$(picture "${path_mark[@]}")"
click 300 52
await not "${path_before}" "${path_mark[@]}" \
    "a click at the right end of \"Application path\" did not select it"
click 300 30
await is "${path_before}" "${path_mark[@]}" \
    "a click at the right end of \"Temp directory\" did not select it"
# The size warning: a cached test (Enabled is checked now) smaller than the free memory. Its
# caption is the main window's, exactly. OK lets the 10 MB run go on in the scratch folder.
xdotool mousemove --window "${main}" 115 27 click 1
xdotool key ctrl+a
xdotool type 10
xdotool mousemove --window "${main}" 36 236 click 1
box=""
for _ in $(seq 50); do
    box="$(xdotool search --onlyvisible --name '^Varnel' 2>/dev/null | grep -v "^${main}$" | head -n 1 || true)"
    [[ -n "${box}" ]] && break
    sleep 0.1
done
[[ -n "${box}" ]] || fail "no size warning after Run with a 10 MB cached test"
title="$(xprop -id "${box}" _NET_WM_NAME)"
[[ "${title}" == '_NET_WM_NAME(UTF8_STRING) = "Varnel v2.10"' ]] || fail "size warning title is ${title}"
xdotool key Return

echo "window_under_x: titles, radio buttons, check box and path items answer as a user meets them"

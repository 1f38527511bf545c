#!/usr/bin/env bash
# The main window under a real X server, as a user meets it: the titles and window kinds that the
# window manager and taskbars read (the main window's, the size warning's, the about window's);
# clicks at several points of radio buttons, check boxes and path items, far from their marks and
# captions, each judged by the picture of the control's mark; a double click on Abort; and a
# browse for a folder, which leaves the home folder as it was.
#   window_under_x.sh path/to/varnel
# Exits 77 (skipped) when Xvfb, xdotool, xprop or ImageMagick is missing. With VARNEL_SHOTS_DIR
# set, the screenshots taken along the way are kept there.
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

# An ordinary top-level window, the program's entry in taskbars and window switchers, named
# with the application's title; not a dialog that stands for a hidden window of the program.
kind="$(xprop -id "${main}" _NET_WM_WINDOW_TYPE)"
[[ "${kind}" == '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL' ]] ||
    fail "main window type is ${kind}"
owner="$(xprop -id "${main}" WM_TRANSIENT_FOR)"
[[ "${owner}" == *"not found"* ]] || fail "main window stands for another: ${owner}"
state="$(xprop -id "${main}" _NET_WM_STATE)"
[[ "${state}" != *SKIP_TASKBAR* ]] || fail "main window keeps off the taskbar: ${state}"
icon_name="$(xprop -id "${main}" _NET_WM_ICON_NAME)"
[[ "${icon_name}" == '_NET_WM_ICON_NAME(UTF8_STRING) = "Varnel"' ]] ||
    fail "main window icon text is ${icon_name}"
# What a window that stands for the main window says of it.
main_owner="WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "${main}")"

# The pixel signature of a rectangle of the window (client coordinates: x y width height).
picture() {
    import -window "${main}" "${work}/shot.png"
    convert "${work}/shot.png" -crop "$3x$4+$1+$2" +repage -format '%#' info:
}
# Keeps the last screenshot under a name when VARNEL_SHOTS_DIR asks for it.
keep_shot() {
    [[ -n "${VARNEL_SHOTS_DIR:-}" ]] && cp "${work}/shot.png" "${VARNEL_SHOTS_DIR}/$1.png"
    return 0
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
owner="$(xprop -id "${box}" WM_TRANSIENT_FOR)"
[[ "${owner}" == "${main_owner}" ]] || fail "size warning stands for ${owner}, not the main window"
xdotool key Return

# A run, as the test file in the scratch folder shows it.
test_files() {
    find "${work}/tmp" -maxdepth 1 -name 'VRN*' | wc -l
}
# Waits (up to 10 s) for a run to have created its test file.
await_run() {
    for _ in $(seq 100); do
        [[ "$(test_files)" -gt 0 ]] && return 0
        sleep 0.1
    done
    fail "$1"
}
# Waits (up to 90 s) until no test file has been seen for a second and a half: the run is over.
await_idle() {
    local quiet=0
    for _ in $(seq 900); do
        if [[ "$(test_files)" -eq 0 ]]; then
            quiet=$((quiet + 1))
            [[ "${quiet}" -ge 15 ]] && return 0
        else
            quiet=0
        fi
        sleep 0.1
    done
    fail "$1"
}
await_idle "the 10 MB run after the size warning did not end"

# A double click on Abort ends the run once; the second press starts no run of its own. The run
# writes uncached ("Disabled (default)", no size warning) a file far larger than it gets to
# write. The picture to match is that of the same run aborted by a single press.
run_button=(36 236)
message_list=(68 208 237 57)
result_box=(8 272 297 81)
read_field=(100 306 201 18)
random_field=(100 327 201 18)
click 100 113
xdotool mousemove --window "${main}" 115 27 click 1
xdotool key ctrl+a
xdotool type 4000
click "${run_button[@]}"
await_run "Run with 4000 MB made no test file"
read_pending="$(picture "${read_field[@]}")"
random_pending="$(picture "${random_field[@]}")"
sleep 0.5
click "${run_button[@]}"
await_idle "the run aborted by a single press did not end"
aborted_list="$(picture "${message_list[@]}")"
aborted_results="$(picture "${result_box[@]}")"
keep_shot aborted-once

click "${run_button[@]}"
await_run "the second Run with 4000 MB made no test file"
sleep 0.5
xdotool mousemove --window "${main}" "${run_button[@]}" click --repeat 2 --delay 150 1
xdotool mousemove --window "${main}" 176 270
await_idle "the run aborted by a double click did not end"
[[ "$(picture "${message_list[@]}")" == "${aborted_list}" ]] ||
    { keep_shot double-click; fail "after a double click on Abort the message list is not that of one aborted run"; }
[[ "$(picture "${read_field[@]}")" == "${read_pending}" ]] ||
    { keep_shot double-click; fail "after a double click on Abort the read field is not \"Pending...\""; }
[[ "$(picture "${random_field[@]}")" == "${random_pending}" ]] ||
    { keep_shot double-click; fail "after a double click on Abort the random field is not \"Pending...\""; }
[[ "$(picture "${result_box[@]}")" == "${aborted_results}" ]] ||
    { keep_shot double-click; fail "after a double click on Abort the results are not those of one aborted run"; }
keep_shot double-click

# Once the run is idle, a single press starts a run as always: a short one, to its end.
xdotool mousemove --window "${main}" 115 27 click 1
xdotool key ctrl+a
xdotool type 10
click "${run_button[@]}"
await not "${random_pending}" "${random_field[@]}" "a press after the double click started no complete run"
await_idle "the 10 MB run after the double click did not end"
[[ "$(picture "${message_list[@]}")" != "${aborted_list}" ]] ||
    fail "the 10 MB run after the double click did not finish"
keep_shot run-after-double-click

# Browsing for a folder leaves nothing in the home folder: the browser keeps no history.
home_before="$(find "${work}/home" | sort)"
mkdir "${work}/picked"
click 300 74 # "User defined path"
browser=""
for _ in $(seq 50); do
    browser="$(xdotool search --onlyvisible --name '^Select a file location to test$' 2>/dev/null | head -n 1 || true)"
    [[ -n "${browser}" ]] && break
    sleep 0.1
done
[[ -n "${browser}" ]] || fail "\"User defined path\" opened no folder browser"
owner="$(xprop -id "${browser}" WM_TRANSIENT_FOR)"
[[ "${owner}" == "${main_owner}" ]] || fail "the folder browser stands for ${owner}, not the main window"
xdotool type "${work}/picked"
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Select a file location to test$' >/dev/null 2>&1 || break
    sleep 0.1
done
! xdotool search --onlyvisible --name '^Select a file location to test$' >/dev/null 2>&1 ||
    fail "the folder browser did not take the typed folder"
await not "${path_before}" "${path_mark[@]}" "the picked folder did not select \"User defined path\""
keep_shot after-browsing
[[ "$(find "${work}/home" | sort)" == "${home_before}" ]] ||
    fail "browsing for a folder wrote into the home folder: $(find "${work}/home" -mindepth 1)"

# The about window stands for the main window, as the message boxes do.
click 10 8
about=""
for _ in $(seq 50); do
    about="$(xdotool search --onlyvisible --name '^About Varnel$' 2>/dev/null | head -n 1 || true)"
    [[ -n "${about}" ]] && break
    sleep 0.1
done
[[ -n "${about}" ]] || fail "info did not open the about window"
owner="$(xprop -id "${about}" WM_TRANSIENT_FOR)"
[[ "${owner}" == "${main_owner}" ]] || fail "the about window stands for ${owner}, not the main window"

echo "window_under_x: window kinds, titles, radio buttons, check box, path items, a double click on Abort and the folder browser answer as a user meets them"

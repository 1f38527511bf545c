#!/usr/bin/env bash
# The results' context menu under a real X server, as a user meets it: the right mouse button on
# the result box, on a result field and on the message list, Shift+F10 on the list; Copy results
# read back from the clipboard, Save results... through its dialog and read by varnel-cli compare,
# and Speed over time... opening its own window.
#   results_under_x.sh path/to/varnel path/to/varnel-cli
# Exits 77 (skipped) when Xvfb, xdotool or xclip is missing.
set -euo pipefail

program="$1"
cli="$2"
for tool in Xvfb xdotool xclip; do
    command -v "${tool}" >/dev/null || { echo "results_under_x: no ${tool}, skipped"; exit 77; }
done

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x_display.sh"
start_x_session_work

fail() {
    echo "results_under_x: $*" >&2
    exit 1
}

start_x_display "${work}" || fail "no display"

mkdir -p "${work}/home/Documents" "${work}/tmp"
HOME="${work}/home" TMPDIR="${work}/tmp" XDG_CONFIG_HOME="${work}/home/.config" \
    QT_QPA_PLATFORM=xcb "${program}" >"${work}/varnel.log" 2>&1 &
varnel=$!
pids+=("${varnel}")

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
set_clipboard() { printf '%s' "$1" | xclip -i -selection clipboard; }

main="$(window_named '^Varnel v')" || fail "no main window: $(cat "${work}/varnel.log")"
sleep 1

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

box=(14 310)     # the result box's margin, left of the labels
field=(200 290)  # cWrites
list=(150 240)   # cMsg

# Before any run the entries are disabled: choosing Copy results changes nothing.
set_clipboard "untouched"
xdotool mousemove --window "${main}" "${box[@]}" click 3
for _ in $(seq 50); do menu_open && break; sleep 0.1; done
menu_open || fail "no menu on the result box"
xdotool key Down Return
sleep 0.3
menu_open && xdotool key Escape
[[ "$(clipboard)" == "untouched" ]] || fail "Copy results worked before any run"

# A 10 MB run in the scratch folder.
xdotool mousemove --window "${main}" 115 27 click 1
xdotool key ctrl+a
xdotool type 10
xdotool mousemove --window "${main}" 36 236 click 1

# Copy results on the result box, once the run has ended.
text=""
for _ in $(seq 60); do
    sleep 0.5
    choose_at "${box[@]}" 1
    text="$(clipboard)"
    [[ "${text}" == *"Random access:"* ]] && break
done
[[ "${text}" == *"Sequential write:"*"Sequential read:"*"Random access:"* ]] ||
    fail "no results on the clipboard after Copy results on the result box: ${text}"
[[ "${text}" == *"Test size 10 MB"* ]] || fail "the copied settings line is wrong: ${text}"

# On a result field its own entries come first: Select All, then the results'.
set_clipboard "untouched"
choose_at "${field[@]}" 2
[[ "$(clipboard)" == "${text}" ]] || fail "Copy results on a result field gave: $(clipboard)"

# Shift+F10 on the message list.
xdotool mousemove --window "${main}" "${list[@]}" click 1
set_clipboard "untouched"
xdotool key shift+F10
for _ in $(seq 50); do menu_open && break; sleep 0.1; done
menu_open || fail "no menu after Shift+F10 on the list"
xdotool key Down Return
sleep 0.5
[[ "$(clipboard)" == "${text}" ]] || fail "Copy results after Shift+F10 on the list gave: $(clipboard)"

# Save results... on the message list: the dialog offers the documents folder; a JSON file.
choose_at "${list[@]}" 2
dialog="$(window_named '^Save results$')" || fail "no Save results dialog"
saved="${work}/home/Documents/saved.json"
xdotool key ctrl+a
xdotool type "${saved}"
xdotool key Return
for _ in $(seq 50); do [[ -s "${saved}" ]] && break; sleep 0.1; done
[[ -s "${saved}" ]] || fail "Save results wrote no ${saved}"
"${cli}" compare "${saved}" "${saved}" >"${work}/compare.txt" ||
    fail "varnel-cli compare refused the saved file: $(cat "${work}/compare.txt")"
[[ ! -e "${work}/home/.config/QtProject.conf" ]] || fail "the file dialog left QtProject.conf"

# Speed over time... on the message list: a window of its own.
choose_at "${list[@]}" 3
window_named '^Speed over time$' >/dev/null || fail "no Speed over time window"

echo "results_under_x: the menu answers the mouse and Shift+F10; copy, save and chart work"

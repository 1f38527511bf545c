#!/usr/bin/env bash
# The drive profile window under a real X server, as a user meets it: the results menu's entry
# opens it; a click on Start begins a long profile and a click on Stop ends it with no file left;
# a small profile runs to its eight figures; Copy results is read back from the clipboard; a
# termination signal ends the program, which has written nothing into the user's folders.
#   profile_under_x.sh path/to/varnel [screenshot.png]
# With a second argument the window after the small profile is saved there as a picture.
# Exits 77 (skipped) when Xvfb, xdotool, xclip or ImageMagick's import is missing.
set -euo pipefail

program="$1"
picture="${2:-}"
for tool in Xvfb xdotool xclip import; do
    command -v "${tool}" >/dev/null || { echo "profile_under_x: no ${tool}, skipped"; exit 77; }
done

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x_display.sh"
start_x_session_work

fail() {
    echo "profile_under_x: $*" >&2
    exit 1
}

start_x_display "${work}" || fail "no display"

# The test folder on a disk, not in memory: the profile measures with direct access.
folder="$(mktemp -d /var/tmp/varnel-profile-x-XXXXXX)"
trap 'rm -rf "${folder}"; stop_x_session_work' EXIT
mkdir -p "${work}/home"
HOME="${work}/home" TMPDIR="${folder}/" XDG_CONFIG_HOME="${work}/home/.config" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=xcb "${program}" >"${work}/varnel.log" 2>&1 &
varnel=$!
pids+=("${varnel}")

clipboard() { xclip -o -selection clipboard 2>/dev/null || true; }
set_clipboard() { printf '%s' "$1" | xclip -i -selection clipboard; }
test_files() { find "${folder}" -maxdepth 1 -name 'VRN*' | wc -l; }
# Waits up to 60 s for a command to succeed.
wait_for() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
has_test_file() { (($(test_files) > 0)); }
no_test_file() { (($(test_files) == 0)); }

main="$(window_named '^Varnel v')" || fail "no main window: $(cat "${work}/varnel.log")"
sleep 1

# The right mouse button on the message list; Up reaches the last entry, Drive profile...
xdotool mousemove --window "${main}" 150 240 click 3
sleep 0.5
xdotool key Up Return
profile="$(window_named '^Drive profile$')" || fail "the menu entry opened no Drive profile window"
sleep 0.5

# Where the controls stand, from the window's size as it lays itself out at the default font:
# the size and time fields and Start on the second line, Start at the right edge, the result
# buttons at the bottom left.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "${profile}")"
}
geometry
size=(140 50)
seconds=(360 50)
start=($((WIDTH - 52)) 50)
copy_button() {
    geometry
    echo 52 $((HEIGHT - 22))
}

set_profile() {
    xdotool mousemove --window "${profile}" "${size[@]}" click 1 key ctrl+a type "$1"
    xdotool mousemove --window "${profile}" "${seconds[@]}" click 1 key ctrl+a type "$2"
}

# A long profile, stopped by a click once its file is there.
set_profile 64 60
xdotool mousemove --window "${profile}" "${start[@]}" click 1
wait_for has_test_file || fail "Start began no profile: $(cat "${work}/varnel.log")"
sleep 1
xdotool mousemove --window "${profile}" "${start[@]}" click 1
wait_for no_test_file || fail "Stop left the test file"

# A small profile to its eight figures; Copy results gives its table.
set_profile 64 0.2
set_clipboard "untouched"
xdotool mousemove --window "${profile}" "${start[@]}" click 1
text=""
for _ in $(seq 120); do
    sleep 0.5
    read -r -a copy < <(copy_button)
    xdotool mousemove --window "${profile}" "${copy[@]}" click 1
    text="$(clipboard)"
    [[ "${text}" == *"rnd 4K Q1T1 write"* ]] && break
done
for figure in "seq 1M Q8T1 read" "seq 1M Q1T1 read" "rnd 4K Q32T1 read" "rnd 4K Q1T1 read" \
    "seq 1M Q8T1 write" "seq 1M Q1T1 write" "rnd 4K Q32T1 write" "rnd 4K Q1T1 write"; do
    grep -Eq "^${figure} +[0-9]+\.[0-9] " <<<"${text}" ||
        fail "Copy results has no figures for ${figure}: ${text}"
done
[[ "${text}" == *"Profile: 64 MB test file written in full, 0.2 s per figure"* ]] ||
    fail "the copied settings line is wrong: ${text}"
no_test_file || fail "the complete profile left its file"

if [[ -n "${picture}" ]]; then
    xdotool mousemove --window "${profile}" 0 0
    sleep 0.5
    import -window "${profile}" "${picture}"
fi

# A termination signal ends the program.
kill -TERM "${varnel}"
for _ in $(seq 100); do kill -0 "${varnel}" 2>/dev/null || break; sleep 0.1; done
kill -0 "${varnel}" 2>/dev/null && fail "the program did not end"
# The window remembers nothing: no file in the user's home or settings folder.
written="$(find "${work}/home" -type f)"
[[ -z "${written}" ]] || fail "the program wrote into the user's folders: ${written}"

echo "profile_under_x: the menu entry, Start, Stop, a complete profile and Copy results work"

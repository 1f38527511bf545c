#!/usr/bin/env bash
# Takes the screenshots in docs/screenshots/ from the real program under a virtual X server:
# the main window as it starts, and the about window opened by a click on "info".
#   scripts/screenshots.sh [path/to/varnel]
# Without an argument it uses build/default/varnel, building it first if needed. Installs Xvfb,
# xauth, xdotool and ImageMagick with apt-get when they are missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${root}/docs/screenshots"

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xauth >/dev/null || need+=(xauth)
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
if ((${#need[@]})); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

program="${1:-${root}/build/default/varnel}"
if [[ $# -eq 0 ]]; then
    (cd "${root}" && cmake --preset default >/dev/null && cmake --build --preset default --target varnel >/dev/null)
fi
[[ -x "${program}" ]] || { echo "screenshots: no program at ${program}" >&2; exit 1; }

source "${root}/scripts/lib/x_display.sh"
start_x_session_work

# A display of our own.
start_x_display "${work}" || { echo "screenshots: no display" >&2; exit 1; }

# Same picture, same bytes: no time stamps in the PNG.
shoot() {
    import -window "$1" -strip -define png:exclude-chunks=date,time "$2"
    echo "screenshots: wrote $2"
}

# Anything the program keeps goes to the scratch folder; the test folder shown is the usual one
# (no run is started, so nothing is written there).
mkdir -p "${out}" "${work}/home"
HOME="${work}/home" TMPDIR=/tmp QT_QPA_PLATFORM=xcb "${program}" \
    >"${work}/varnel.log" 2>&1 &
pids+=($!)

main="$(window_named '^Varnel v')"
# Let the first paint settle before taking the picture.
sleep 1
shoot "${main}" "${out}/main-window.png"

# "info" sits at the top-left corner of the window, 25 x 17.
xdotool mousemove --window "${main}" 12 8 click 1
about="$(window_named '^About Varnel$')"
sleep 1
shoot "${about}" "${out}/about-window.png"

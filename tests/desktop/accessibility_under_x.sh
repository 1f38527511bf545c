#!/usr/bin/env bash
# The main window as a screen reader meets it: through the real accessibility bus (AT-SPI, as
# Orca reads it), in a D-Bus session of its own with its own accessibility bus, under a virtual
# X server. accessible_tree.py starts the program and reads its tree.
#   accessibility_under_x.sh path/to/varnel
# Exits 77 (skipped) when Xvfb, dbus-run-session, the AT-SPI bus or pyatspi is missing.
set -euo pipefail

program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Debian's own Python, where python3-pyatspi installs its module (a python3 of another make may
# come first on the PATH).
python=/usr/bin/python3
[[ -x "${python}" ]] || python=python3
for tool in Xvfb dbus-run-session "${python}"; do
    command -v "${tool}" >/dev/null || { echo "accessibility_under_x: no ${tool}, skipped"; exit 77; }
done
[[ -x /usr/libexec/at-spi-bus-launcher ]] ||
    { echo "accessibility_under_x: no at-spi2-core, skipped"; exit 77; }
"${python}" -c 'import pyatspi' 2>/dev/null ||
    { echo "accessibility_under_x: no python3-pyatspi, skipped"; exit 77; }

source "${here}/../../scripts/lib/x_display.sh"
start_x_session_work
start_x_display "${work}" || { echo "accessibility_under_x: no display" >&2; exit 1; }

mkdir -p "${work}/home" "${work}/tmp" "${work}/runtime"
chmod 700 "${work}/runtime"
# The session bus starts the accessibility bus on the first request for it (org.a11y.Bus), and
# that bus its registry; both end with the session. Qt speaks to it even where no desktop has
# switched accessibility on.
HOME="${work}/home" TMPDIR="${work}/tmp" XDG_RUNTIME_DIR="${work}/runtime" \
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    NO_AT_BRIDGE=0 \
    dbus-run-session -- "${python}" "${here}/accessible_tree.py" "${program}" "${work}/varnel.log"

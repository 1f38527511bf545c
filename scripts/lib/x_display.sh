# Sourced by the scripts that show the real window: a virtual X display of their own.
# start_x_display WORK: starts Xvfb, lets it pick a free display number (written to descriptor 3
# once it is ready), adds its pid to the caller's pids array and exports DISPLAY. Returns 1, with
# Xvfb's own words on standard error, when it did not start.
start_x_display() {
    local work="$1"
    # -noreset: without it the server resets when its last client leaves (the accessibility
    # bus's launcher does, early), and a program connecting in that moment is refused.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"${work}/display" \
        >"${work}/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do
        [[ -s "${work}/display" ]] && break
        sleep 0.1
    done
    if [[ ! -s "${work}/display" ]]; then
        echo "Xvfb did not start: $(cat "${work}/xvfb.log")" >&2
        return 1
    fi
    export DISPLAY=":$(head -n 1 "${work}/display")"
    unset WAYLAND_DISPLAY
    start_session_bus "${work}"
}

# start_session_bus WORK: the session bus a desktop gives its programs, one of this session's own
# (its pid in pids). Without one, a machine with X11's bus autolaunch (dbus-launch) would start a
# bus for the program and write its address into the user's home folder. Where there is no
# dbus-daemon it says so, and the program runs with no session bus at all.
start_session_bus() {
    local work="$1"
    if ! command -v dbus-daemon >/dev/null; then
        echo "no dbus-daemon: the program runs without a session bus" >&2
        export DBUS_SESSION_BUS_ADDRESS="disabled:"
        return 0
    fi
    dbus-daemon --session --nofork --print-address=3 3>"${work}/bus" >"${work}/bus.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        [[ -s "${work}/bus" ]] && break
        sleep 0.1
    done
    if [[ ! -s "${work}/bus" ]]; then
        echo "the session bus did not start ($(cat "${work}/bus.log")): the program runs without one" >&2
        export DBUS_SESSION_BUS_ADDRESS="disabled:"
        return 0
    fi
    DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "${work}/bus")"
    export DBUS_SESSION_BUS_ADDRESS
}

# start_x_session_work: a work directory in $work and an empty pids array; when the script exits,
# every process in pids is stopped and the directory removed.
start_x_session_work() {
    work="$(mktemp -d)"
    pids=()
    trap stop_x_session_work EXIT
}

stop_x_session_work() {
    for pid in "${pids[@]}"; do kill "${pid}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "${work}"
}

# window_named TITLE_PATTERN: waits up to 10 s for a visible window whose title matches and prints
# its id; says which window never showed and returns 1 when none does.
window_named() {
    local id=""
    for _ in $(seq 100); do
        id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)"
        [[ -n "${id}" ]] && { echo "${id}"; return 0; }
        sleep 0.1
    done
    echo "no window '$1'" >&2
    return 1
}

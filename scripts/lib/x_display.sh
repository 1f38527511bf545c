# Sourced by the scripts that show the real window: a virtual X display of their own.
# start_x_display WORK: starts Xvfb, lets it pick a free display number (written to descriptor 3
# once it is ready), adds its pid to the caller's pids array and exports DISPLAY. Returns 1, with
# Xvfb's own words on standard error, when it did not start.
start_x_display() {
    local work="$1"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"${work}/display" \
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
}

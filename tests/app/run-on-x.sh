#!/usr/bin/env bash
# Runs a window test on a real X server: Xvfb with openbox as the window
# manager, the xcb platform, and xdotool for real input. Offscreen tests
# cannot see popups, focus or what a window manager does; these can.
# Usage: run-on-x.sh TEST-EXECUTABLE [ARGS...]
set -euo pipefail
for tool in Xvfb openbox xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "run-on-x: $tool is missing (scripts/install-deps installs it)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
xvfb_pid="" wm_pid=""
cleanup() {
    # Either may be gone already: that must not stop the clean-up (set -e).
    [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Waits are for what is needed, with a ceiling a loaded machine stays under.
# until SECONDS COMMAND...: polls until the command succeeds.
until_true() {
    local seconds=$1; shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.05
    done
}
answers() { xdpyinfo >/dev/null 2>&1; }
# A window manager is up once it owns the screen's WM selection.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
stop_x() {
    [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    xvfb_pid="" wm_pid=""
}

# Xvfb picks a free display number itself and writes it to the pipe, so
# that parallel runs never meet on one display. On a busy machine a server
# has been seen to turn its first client away: then all starts again.
start_x() {
    : >"$work/display"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    until_true 30 test -s "$work/display" || { echo "Xvfb gave no display" >>"$work/xvfb.log"; return 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
    until_true 30 answers || { echo "$DISPLAY does not answer" >>"$work/xvfb.log"; return 1; }
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    until_true 30 wm_up
}
started=""
for attempt in 1 2 3; do
    if start_x; then started=1; break; fi
    echo "run-on-x: attempt $attempt to start the X server and openbox failed:" >&2
    cat "$work/xvfb.log" "$work/openbox.log" >&2 2>/dev/null
    stop_x
done
[ -n "$started" ] || exit 1

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
rc=0
"$@" || rc=$?
if [ "$rc" -ne 0 ]; then # what the X server and the window manager said
    echo "run-on-x: the test failed ($rc); Xvfb and openbox said:" >&2
    cat "$work/xvfb.log" "$work/openbox.log" >&2
fi
exit "$rc"

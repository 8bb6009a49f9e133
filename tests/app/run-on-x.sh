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
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the pipe, so
# that parallel runs never meet on one display.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
# Waits are for what is needed, with a ceiling a loaded machine stays under.
for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "run-on-x: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# A window manager is up once it owns the screen's WM selection; the tests
# need it.
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 600); do
    wm_up && break
    sleep 0.05
done
if ! wm_up; then
    echo "run-on-x: openbox did not start:" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
rc=0
"$@" || rc=$?
if [ "$rc" -ne 0 ]; then # what the X server and the window manager said
    echo "run-on-x: the test failed ($rc); Xvfb and openbox said:" >&2
    cat "$work/xvfb.log" "$work/openbox.log" >&2
fi
exit "$rc"

#!/usr/bin/env bash
# rovos.exe's first window under Wine: a --scale that does not fit the
# screen gives the largest whole factor that does, with the one line the
# Linux window gives, and the window is that size; Alt+F4 ends it with 0.
#
#   windows_scale_test.sh ROVOS LITT.CHR      (ROVOS runs rovos.exe under Wine)
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

session_args "$@"
require_tools Xvfb xdotool import od
step='--scale 16 on a 1024x768 screen'
open_session 3
start_xvfb 1024x768
park_pointer
start_rovos --scale 16
at_one() { capture_window && [ "$width" -eq 640 ] && [ "$height" -eq 480 ]; }
await at_one || fail "no window of 640x480; last seen: window ${width:-none}x${height:-none}"
said() { [ "$(tr -d '\r' <"$tmp/err")" = "rovos: --scale 16 does not fit the screen; the window is the largest that does, --scale 1" ]; }
await said || fail "stderr does not say so once"
xdotool key --window "$wid" alt+F4
expect_exit 0 'Alt+F4'
echo "ok: $step gives x1 and says so"

#!/usr/bin/env bash
# The real window: rovos in a private X server must show the blue desktop,
# the taskbar and its pointer, follow the host's pointer, and end with 143 on
# SIGTERM or when its window is closed, the recording of --record finished
# either way. Without a display: command_line_test.sh.
#
#   window_test.sh ROVOS LITT.CHR
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

session_args "$@"
require_tools Xvfb xdotool import od python3

start_message='Spusta sa system R.O.V. OS BETA1, cakajte prosim...'
open_session 1

# --- A private X server.
start_xvfb 1024x768

# The host's pointer starts outside where the window will be, so the pointer
# the program shows is the one its driver put at the centre.
park_pointer
pointer_parked() { [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:0 y:0" ]; }
await pointer_parked || fail "could not move the X pointer out of the way"

start_rovos --record session.txt

# 1x on a 1024x768 screen: the window is the picture itself.
start_picture=(100 100 0000AA  300 460 FFFFFF  300 470 AAAAAA  318 237 FFFFFF  319 239 000000)
picture_ok() { shows "${start_picture[@]}" && [ "$width" -eq 640 ] && [ "$height" -eq 480 ]; }
await picture_ok || fail "the window did not show the desktop, taskbar and pointer; last seen: ${seen:-no window}"
echo "ok: $seen"

# The host's pointer moved over the window: our pointer leaves the centre and
# shows up there, white edge and black body.
xdotool mousemove --window "$wid" 480 200
pointer_moved() {
  shows 318 237 0000AA  319 239 0000AA || return 1
  local row bytes white=0 black=0
  for row in $(seq 194 206); do
    bytes=$(od -An -v -tx1 -j $((header + (row * width + 474) * 3)) -N $((13 * 3)) "$tmp/shot.ppm" | tr -d ' \n')
    [[ $bytes =~ ^(......)*ffffff ]] && white=1
    [[ $bytes =~ ^(......)*000000 ]] && black=1
  done
  [ $white -eq 1 ] && [ $black -eq 1 ]
}
await pointer_moved || fail "the pointer did not follow the host's pointer to (480,200); last seen: $seen"
echo "ok: the pointer follows the host's pointer"

# SIGTERM: a clean end with 128+15, the start message then a line end.
kill -TERM "$rovos_pid"
expect_exit 143 SIGTERM
[ "$(head -c ${#start_message} "$tmp/out")" = "$start_message" ] || fail "stdout does not start with the start message"
[ "$(tail -c 1 "$tmp/out" | od -An -tx1 | tr -d ' \n')" = 0a ] || fail "stdout does not end with a line end"
echo "ok: SIGTERM ends rovos with 143 after the start message"
# Stopped from outside: the recording ends with its last wait, and expects no exit.
last=$(tail -n 1 "$tmp/run/session.txt")
[[ $last =~ ^wait\ [0-9]+$ ]] || fail "the recording ends with \"$last\", not its last wait"
grep -q '^expect exit' "$tmp/run/session.txt" && fail "a recording stopped from outside expects an exit"
echo "ok: SIGTERM finishes the recording"

# The window closed: a clean end with 0, and the recording finished as well.
start_rovos --record closed.txt
await picture_ok || fail "the window did not show the desktop again; last seen: ${seen:-no window}"
python3 "$(dirname "$0")/close_window.py" "$wid" || fail "could not ask the window to close"
expect_exit 0 'the window closed'
last=$(tail -n 1 "$tmp/run/closed.txt")
[[ $last =~ ^wait\ [0-9]+$ ]] || fail "the recording ends with \"$last\", not its last wait"
echo "ok: closing the window ends rovos with 0 and finishes the recording"

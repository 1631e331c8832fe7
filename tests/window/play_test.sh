#!/usr/bin/env bash
# rovos --play in a real window: the picture after each seek, forward and
# back, saved with Ctrl+F5, is rovos-replay's shot of that moment, pixel for
# pixel; a take-over lets go of the button the script holds, so that the
# viewer's click then opens the start menu, and a recording made with it
# begins with that release; a bad script is told in one line naming its line.
#
#   play_test.sh ROVOS LITT.CHR ROVOS-REPLAY
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
# shellcheck source=tests/window/played_window.sh
. "$(dirname "$0")/played_window.sh"

[ $# -eq 3 ] || { echo "usage: $0 ROVOS LITT.CHR ROVOS-REPLAY" >&2; exit 2; }
replay=$(readlink -f "$3")
session_args "$1" "$2"
require_tools Xvfb xdotool import compare

open_session 3

bad_script_is_told
straight_run
start_xvfb 1024x768
park_pointer
start_and_seeks

step='to its end'
key space Right Right Right Right Right
await settled '0:40.0 / 0:40.0 - 1x - desktop - ended' || fail "the title says: $(title)"
same_as d.png
echo "ok: played to its end, the replay's last picture and the whole length; $(title)"
close

take_over_and_click --record taken.txt
close
begins_with_the_release taken.txt
echo "ok: the recording made with the take-over begins with the script's button let go"

# A short script played round: its time comes back to the start at the end;
# + and - step the speed through the table.
step='--loop and the speed'
printf 'config "3\\r\\n"\nmove 300 300\nwait 2000\n' >"$tmp/run/short.txt"
start_rovos --play short.txt --loop --speed 0.5
await capture || fail "no window"
await settled ' / 0:02.0 - 0.5x' || fail "the title says: $(title)"
key plus plus
await settled ' - 2x' || fail "+ twice from 0.5x: the title says: $(title)"
await went_back || fail "the time never came back to the start; the title says: $(title)"
key minus minus minus minus
await settled ' - 0.25x' || fail "- four times from 2x: the title says: $(title)"
echo "ok: --loop plays again from the start, and the speed steps; $(title)"
close

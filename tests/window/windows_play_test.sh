#!/usr/bin/env bash
# rovos --play under Wine, typed as a Windows user types it (rovos.com, the
# console's rovos): a bad script is told in one line naming its line; a
# script sped up to 8x and played to its end shows rovos-replay's last
# picture; after --start, seeks on and seeks back (each a fresh rovos.exe)
# the picture saved with Ctrl+F5 is rovos-replay's shot of that moment, pixel
# for pixel; a take-over lets go of the button the script holds, so that the
# viewer's click opens the start menu, and the recording begins with that
# release and takes Ctrl+F6's mark; what the shell taken over says on
# stderr and stdout reaches the console as the window's own lines do, and
# its shut-down ends the program with its code; the console's Ctrl+C ends
# it with 130, the recording finished (in_console.py), and so does the
# window killed from outside; --loop plays again from the start; the user's config.cfg stays as it was, and the played disk goes
# with the window.
#
#   windows_play_test.sh ROVOS LITT.CHR ROVOS-REPLAY WINE-PREFIX
#
# ROVOS runs rovos.com and ROVOS-REPLAY rovos-replay.exe under Wine, in
# WINE-PREFIX.
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"
# shellcheck source=tests/window/played_window.sh
. "$(dirname "$0")/played_window.sh"

[ $# -eq 4 ] || { echo "usage: $0 ROVOS LITT.CHR ROVOS-REPLAY WINE-PREFIX" >&2; exit 2; }
replay=$(readlink -f "$3")
prefix=$4
session_args "$1" "$2"
require_tools Xvfb xdotool import compare

open_session 3
# The played disks, in the user's temporary folder.
temp_folders() { find "$prefix/drive_c/users" -maxdepth 5 -name 'rovos-replay-*' 2>/dev/null; }

bad_script_is_told
straight_run
start_xvfb 1024x768
park_pointer

step='played to its end'
start_rovos --play play.txt --speed 0.5
await capture || fail "no window"
await settled ' / 0:40.0 - 0.5x' || fail "the title says: $(title)"
key plus plus plus plus
await settled ' / 0:40.0 - 8x' || fail "+ four times from 0.5x: the title says: $(title)"
await settled '0:40.0 / 0:40.0 - 8x - desktop - ended' || fail "the title says: $(title)"
same_as d.png
echo "ok: at 8x to its end, the replay's last picture; $(title)"
close

start_and_seeks
close

take_over_and_click --record taken.txt
key ctrl+F6
await settled ' - mark 1' || fail "Ctrl+F6 is not told; the title says: $(title)"
close
grep -q '^mark "1"' "$tmp/run/taken.txt" || fail "Ctrl+F6 put no mark in the recording"
begins_with_the_release taken.txt
echo "ok: the recording made with the take-over begins with the script's button let go, and Ctrl+F6 marks it"

# The second recording's file appears while the script plays: the shell
# taken over cannot write it, and says so.
step="the shell's own line"
start_rovos --play held.txt --record late.txt
await capture || fail "no window"
await settled '0:01.' || fail "the title says: $(title)"
printf 'mine\n' >"$tmp/run/late.txt"
key t
late='rovos: cannot record to late.txt: the file exists; --force writes over it'
await test "$(said)" = "$late" || fail "stderr says: $(said)"
[ "$(cat "$tmp/run/late.txt")" = mine ] || fail "late.txt was written over"
echo "ok: the shell taken over says on the console: $(said)"
# Shut down from the start menu: the shell's closing message and its exit code.
xdotool mousemove --window "$wid" 20 470 click 1
start_menu_open
xdotool mousemove --window "$wid" 60 445
see '"Vypnut R.O.V. OS" highlighted' 6 439 FFFFFF 110 450 555555
xdotool click 1
expect_exit 0 'the shut-down'
[ "$(tr -d '\r' <"$tmp/out")" = 'Normalne ukoncenie R.O.V. OS BETA1...' ] ||
  fail "the shell's console says: $(cat -A "$tmp/out")"
[ -z "$(temp_folders)" ] || fail "the played disk is left: $(temp_folders)"
echo "ok: shut down from the start menu: exit code 0, the closing message, and no played disk left"

# The console's Ctrl+C is the window's: it ends the program with 130, and
# the shell taken over finishes its recording first.
step='Ctrl+C on the console'
printf '#!/bin/sh\nexec python3 "%s" "%s" "%s" "$@"\n' "$(dirname "$(readlink -f "$0")")/in_console.py" \
  "$tmp/ctrl-c" "$rovos" >"$tmp/in-console"
chmod +x "$tmp/in-console"
from_cmd=$rovos rovos=$tmp/in-console
start_rovos --play held.txt --record interrupted.txt
rovos=$from_cmd
await capture || fail "no window"
await settled '0:01.' || fail "the title says: $(title)"
key t
await test "$(title)" = 'R.O.V. OS BETA1' || fail "the title says: $(title)"
touch "$tmp/ctrl-c"
expect_exit 130 'Ctrl+C'
last=$(tail -n 1 "$tmp/run/interrupted.txt" | tr -d '\r')
[[ $last == 'wait '* ]] || fail "the recording ends '$last', not with its last wait"
[ -z "$(temp_folders)" ] || fail "the played disk is left: $(temp_folders)"
echo "ok: Ctrl+C ends with 130, the recording finished, and no played disk left"

# rovos.exe killed from outside: the shell taken over sees its window gone,
# finishes its recording and removes the played disk itself.
step='rovos.exe killed'
cp "$tmp/run/held.txt" "$tmp/run/killed.txt"
start_rovos --play killed.txt --record killed-session.txt
await capture || fail "no window"
await settled '0:01.' || fail "the title says: $(title)"
key t
await test "$(title)" = 'R.O.V. OS BETA1' || fail "the title says: $(title)"
window_process=$(pgrep -f -- 'rovos\.exe"? --play killed\.txt')
[ -n "$window_process" ] || fail "no rovos.exe --play killed.txt among the processes"
kill -KILL "$window_process"
await gone || fail "rovos.com did not end with the rovos.exe it started"
wait "$rovos_pid"
rovos_pid=''
await test -z "$(temp_folders)" || fail "the played disk is left: $(temp_folders)"
last=$(tail -n 1 "$tmp/run/killed-session.txt" | tr -d '\r')
[[ $last == 'wait '* ]] || fail "the recording ends '$last', not with its last wait"
echo "ok: with rovos.exe killed, the shell finishes its recording and removes the played disk"

step='--loop'
printf 'config "3\\r\\n"\nmove 300 300\nwait 2000\n' >"$tmp/run/short.txt"
start_rovos --play short.txt --loop --speed 2
await capture || fail "no window"
await went_back || fail "the time never came back to the start; the title says: $(title)"
key minus
await settled ' - 1x' || fail "- from 2x: the title says: $(title)"
echo "ok: --loop plays again from the start, and - slows it; $(title)"
close

step='the disks'
[ "$(cat "$tmp/run/config.cfg")" = $'3\r' ] || fail "config.cfg now holds: $(od -c "$tmp/run/config.cfg")"
[ -z "$(temp_folders)" ] || fail "a played disk is left: $(temp_folders)"
echo "ok: config.cfg is as it was, and no played disk is left"

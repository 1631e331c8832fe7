#!/usr/bin/env bash
# A session in the real window, recorded with --record and driven through
# XTest as a user's hand would: the start menu and its Programs submenu, the
# About dialog, both context menus, a new desktop colour, and the shut-down,
# with Ctrl+F5 at three moments and a mark of Ctrl+F6. The recording
# replayed by rovos-replay must give the same three pictures, pixel for
# pixel, and end with the same exit.
# A recording to a full disk stops with one line, and the session goes on.
#
#   record_test.sh ROVOS LITT.CHR ROVOS-REPLAY
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

[ $# -eq 3 ] || { echo "usage: $0 ROVOS LITT.CHR ROVOS-REPLAY" >&2; exit 2; }
replay=$(readlink -f "$3")
session_args "$1" "$2"
require_tools Xvfb xdotool import compare

open_session 3
start_xvfb 1024x768
park_pointer
start_rovos --record session.txt

# The cyan desktop and the taskbar.
await shows 100 100 00AAAA 300 470 AAAAAA || fail "no cyan desktop; last seen: ${seen:-no window}"

# The hand: a move to a picture pixel (the window is the picture itself at
# 1x), then a wait for the shell's pointer drawn there; a click, then a wait
# for what the shell shows in answer. No rest is timed: on a loaded machine
# each step takes as long as the shell needs, and the recording keeps it.
to() {
  xdotool mousemove --window "$wid" "$1" "$2"
  await pointer_at "$1" "$2" || fail "the pointer is not drawn at ($1, $2); last seen: $seen"
}
click() { xdotool click "$1"; }
mark_told() { [ "$(xdotool getwindowname "$wid")" = 'R.O.V. OS BETA1 - mark 1' ]; }
screenshot() {
  xdotool key ctrl+F5
  await test -s "$tmp/run/rovos-000$1.png" || fail "Ctrl+F5 saved no rovos-000$1.png"
}

step='the start menu and Programs'
to 22 470
click 1
start_menu_open
to 60 445
to 60 425
to 60 405
to 60 385
highlighted 60 385
see 'the Programs submenu' 240 340 AAAAAA
screenshot 1
# A mark of the moment: a line the replay passes over.
xdotool key ctrl+F6
await mark_told || fail "Ctrl+F6 is not told in the title: $(xdotool getwindowname "$wid")"

step='the About dialog'
to 60 355
highlighted 60 355
click 1
see 'the About dialog' 400 247 AAAAAA 400 170 AAAAAA 170 318 000000
screenshot 2
to 170 318
click 1
see 'the desktop after the About dialog' 400 247 00AAAA 400 170 00AAAA

step='the clock menu'
to 610 470
click 3
see 'the clock menu' 560 440 AAAAAA 600 440 AAAAAA
to 560 300
click 1
see 'the desktop after the clock menu' 560 440 00AAAA 600 440 00AAAA

step='the desktop menu and a colour'
to 260 210
click 3
see 'the desktop menu' 330 220 AAAAAA 330 230 AAAAAA
to 300 220
see 'its first entry lit' 330 220 555555
click 1
see 'the colour dialog' 400 170 AAAAAA 250 176 AAAAAA 240 167 AAAAAA
to 232 176
click 1
see 'the blue chosen' 240 167 000000
to 275 330
click 1
see 'the blue desktop' 100 100 0000AA 400 170 0000AA
to 400 200
screenshot 3

step='the shut-down'
to 22 470
click 1
start_menu_open
to 60 445
highlighted 60 445
click 1
expect_exit 0 'the shut-down'
step=''
[ "$(tail -n 1 "$tmp/run/session.txt")" = 'expect exit 0' ] ||
  fail "the recording does not end with expect exit 0: $(tail -n 3 "$tmp/run/session.txt")"
[ "$(grep -c '^shot rovos-000[123]-replay.png$' "$tmp/run/session.txt")" -eq 3 ] ||
  fail "the recording lacks its three shot lines"
[ "$(grep -c '^mark "1"$' "$tmp/run/session.txt")" -eq 1 ] || fail "the recording lacks its mark line"
echo "ok: the session was recorded, $(grep -c '^move' "$tmp/run/session.txt") moves"

# The replay, in a scratch copy: the session's folder now holds the new colour.
(cd "$tmp/run" && exec "$replay" --scratch session.txt) >"$tmp/replay.out" 2>"$tmp/replay.err"
rc=$?
[ $rc -eq 0 ] || { cat "$tmp/replay.err" >&2; tail -n 30 "$tmp/run/session.txt" >&2; fail "rovos-replay of the recording exited with $rc"; }
for n in 1 2 3; do
  window="$tmp/run/rovos-000$n.png" replayed="$tmp/run/rovos-000$n-replay.png"
  [ -s "$replayed" ] || fail "the replay wrote no rovos-000$n-replay.png"
  differing=$(compare -metric AE "$window" "$replayed" null: 2>&1)
  if [ "$differing" != 0 ]; then
    mkdir -p "${ROVOS_TEST_KEEP:-$tmp/keep}" && cp "$window" "$replayed" "$tmp/run/session.txt" "${ROVOS_TEST_KEEP:-$tmp/keep}/"
    fail "picture $n: the window's and the replay's differ in $differing pixels"
  fi
done
[ -n "${ROVOS_TEST_KEEP:-}" ] && cp "$tmp"/run/*.png "$tmp/run/session.txt" "$ROVOS_TEST_KEEP/"
echo "ok: the replay gives the window's three pictures, pixel for pixel"

# A recording that cannot be written: one line on stderr, and the session goes on.
step='a recording to a full disk'
printf '3\r\n' >"$tmp/run/config.cfg"
start_rovos --record /dev/full
await shows 100 100 00AAAA 300 470 AAAAAA || fail "no desktop; last seen: ${seen:-no window}"
[ "$(cat "$tmp/err")" = 'rovos: recording in /dev/full stopped: No space left on device' ] ||
  fail "stderr says: $(cat "$tmp/err")"
to 22 470
click 1
start_menu_open
to 60 445
highlighted 60 445
click 1
expect_exit 0 'the shut-down'
echo "ok: $(cat "$tmp/err"), and the session went on to its shut-down"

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

[ $# -eq 3 ] || { echo "usage: $0 ROVOS LITT.CHR ROVOS-REPLAY" >&2; exit 2; }
replay=$(readlink -f "$3")
session_args "$1" "$2"
require_tools Xvfb xdotool import compare

open_session 3

step="a bad script"
printf 'config "3\\r\\n"\nmove 1\n' >"$tmp/run/bad.txt"
(cd "$tmp/run" && exec "$rovos" --play bad.txt) >"$tmp/out" 2>"$tmp/err"
rc=$?
[ $rc -eq 121 ] || fail "exit code $rc, not 121"
[ "$(cat "$tmp/err")" = 'bad.txt:2: expected move X Y' ] || fail "stderr says: $(cat "$tmp/err")"
echo "ok: $(cat "$tmp/err"), exit code 121"

# The script of still stretches and their shots, a to d.
cp "$(dirname "$0")/played_stretches.txt" "$tmp/run/play.txt"
step='the straight run'
(cd "$tmp/run" && exec "$replay" --scratch play.txt) >"$tmp/replay.out" 2>"$tmp/replay.err" ||
  fail "rovos-replay of the script: $(cat "$tmp/replay.err")"

start_xvfb 1024x768
park_pointer
start_rovos --play play.txt --start 2.5

title() { xdotool getwindowname "$wid" 2>/dev/null; }
# The title once the fresh shell shows its start, paused.
settled() { case "$(title)" in *seeking* | '') return 1 ;; *"$1"*) return 0 ;; *) return 1 ;; esac; }
key() { xdotool key --window "$wid" "$@"; }
saved=0
same_as() {
  saved=$((saved + 1))
  local window="$tmp/run/rovos-000$saved.png"
  key ctrl+F5
  await test -s "$window" || fail "Ctrl+F5 saved no rovos-000$saved.png"
  differing=$(compare -metric AE "$window" "$tmp/run/$1" null: 2>&1)
  if [ "$differing" != 0 ]; then
    mkdir -p "${ROVOS_TEST_KEEP:-$tmp/keep}" && cp "$window" "$tmp/run/$1" "${ROVOS_TEST_KEEP:-$tmp/keep}/"
    fail "the picture shown and the replay's $1 differ in $differing pixels"
  fi
}

step='the start'
await capture || fail "no window"
await settled ' / 0:40.0 - 1x - desktop' || fail "the title says: $(title)"
key space
await settled 'paused' || fail "not paused; the title says: $(title)"
same_as a.png
echo "ok: --start 2.5 shows the replay's picture at 2.5 s; $(title)"

step='seeks forward'
key Right Right Right
await settled '0:17.' || fail "the title says: $(title)"
same_as b.png
key Right Right
await settled '0:27.' || fail "the title says: $(title)"
same_as c.png
echo "ok: seeks forward show the replay's pictures; $(title)"

step='seeks back'
key Left Left Left Left shift+Right shift+Right
await settled '0:07.' || fail "the title says: $(title)"
same_as a.png
echo "ok: seeks back show the replay's pictures; $(title)"

step='to its end'
key space Right Right Right Right Right
await settled '0:40.0 / 0:40.0 - 1x - desktop - ended' || fail "the title says: $(title)"
same_as d.png
echo "ok: played to its end, the replay's last picture and the whole length; $(title)"

step='closing'
python3 "$(dirname "$0")/close_window.py" "$wid"
expect_exit 0 'closed'

# The script holds the left button down on the desktop; a viewer's click on
# the start button opens the menu only once the take-over has let go of it.
cat >"$tmp/run/held.txt" <<'EOF'
config "3\r\n"
move 300 300
wait 1000
down left
wait 60000
EOF
step='the take-over'
start_rovos --play held.txt --record taken.txt
wid=''
await capture || fail "no window"
await settled '0:02.' || fail "the title says: $(title)"
key t
await test "$(title)" = 'R.O.V. OS BETA1' || fail "the title says: $(title)"
xdotool mousemove --window "$wid" 22 470
await pointer_at 22 470 || fail "the shell's pointer does not follow the viewer's: $seen"
xdotool click 1
start_menu_open
echo "ok: after the take-over the viewer's click opens the start menu"
python3 "$(dirname "$0")/close_window.py" "$wid"
expect_exit 0 'closed'
first=$(grep -m 3 -E '^(move|down|up) ' "$tmp/run/taken.txt" | tr '\n' ,)
[ "$first" = 'move 300 300,down left,up left,' ] ||
  fail "the recording begins '$first', not with the script's pointer and button let go"
echo "ok: the recording made with the take-over begins with the script's button let go"

# A short script played round: its time comes back to the start at the end;
# + and - step the speed through the table.
step='--loop and the speed'
printf 'config "3\\r\\n"\nmove 300 300\nwait 2000\n' >"$tmp/run/short.txt"
start_rovos --play short.txt --loop --speed 0.5
wid=''
await capture || fail "no window"
await settled ' / 0:02.0 - 0.5x' || fail "the title says: $(title)"
key plus plus
await settled ' - 2x' || fail "+ twice from 0.5x: the title says: $(title)"
latest=0
went_back() {
  local t
  t=$(title | sed -n 's/^R\.O\.V\. OS BETA1 - 0:\([0-9][0-9]\)\.\([0-9]\) .*/\1\2/p')
  [ -n "$t" ] || return 1
  t=$((10#$t))
  [ $t -lt $latest ] && return 0
  latest=$t
  return 1
}
await went_back || fail "the time never came back to the start; the title says: $(title)"
key minus minus minus minus
await settled ' - 0.25x' || fail "- four times from 2x: the title says: $(title)"
echo "ok: --loop plays again from the start, and the speed steps; $(title)"
python3 "$(dirname "$0")/close_window.py" "$wid"
expect_exit 0 'closed'

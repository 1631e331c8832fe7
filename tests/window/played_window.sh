# What the window tests of rovos --play on Linux (play_test.sh) and under
# Wine (windows_play_test.sh) share: the script of still stretches and its
# straight run, the title's reading, Ctrl+F5 against the replay's shots, and
# the steps both systems take alike. Sourced after xvfb_session.sh, with
# $replay naming rovos-replay.

# What the program said on stderr; Windows' run-time ends its lines with CR LF.
said() { tr -d '\r' <"$tmp/err"; }
title() { xdotool getwindowname "$wid" 2>/dev/null; }
# The title once the fresh shell shows its time, holding $1.
settled() { case "$(title)" in *seeking* | '') return 1 ;; *"$1"*) return 0 ;; *) return 1 ;; esac; }
key() { xdotool key --window "$wid" "$@"; }
close() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/close_window.py" "$wid"
  expect_exit 0 'closed'
}

# The picture shown, saved with Ctrl+F5, against the replay's shot $1.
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

bad_script_is_told() {
  step="a bad script"
  printf 'config "3\\r\\n"\nmove 1\n' >"$tmp/run/bad.txt"
  (cd "$tmp/run" && exec "$rovos" --play bad.txt) >"$tmp/out" 2>"$tmp/err"
  local rc=$?
  [ $rc -eq 121 ] || fail "exit code $rc, not 121"
  [ "$(said)" = 'bad.txt:2: expected move X Y' ] || fail "stderr says: $(said)"
  echo "ok: $(said), exit code 121"
}

# The script of still stretches (play.txt) and the replay's shots of it, a to d.
straight_run() {
  cp "$(dirname "${BASH_SOURCE[0]}")/played_stretches.txt" "$tmp/run/play.txt"
  step='the straight run'
  (cd "$tmp/run" && exec "$replay" --scratch play.txt) >"$tmp/replay.out" 2>"$tmp/replay.err" ||
    fail "rovos-replay of the script: $(tr -d '\r' <"$tmp/replay.err")"
}

# play.txt from 2.5 s, paused, then sought on and back, each picture the
# replay's; the window stays open, paused at 0:07.
start_and_seeks() {
  step='the start'
  start_rovos --play play.txt --start 2.5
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
  key Left Left Left Left shift+Right shift+Right shift+Left
  await settled '0:07.' || fail "the title says: $(title)"
  same_as a.png
  echo "ok: seeks back, each a fresh shell, show the replay's pictures; $(title)"
}

# held.txt holds the left button down on the desktop; a viewer's click on
# the start button opens the menu only once the take-over has let go of it.
# Plays it with the options given, takes over at 0:02 and clicks; the window
# stays open on the start menu.
take_over_and_click() {
  cat >"$tmp/run/held.txt" <<'SCRIPT'
config "3\r\n"
move 300 300
wait 1000
down left
wait 60000
SCRIPT
  step='the take-over'
  start_rovos --play held.txt "$@"
  await capture || fail "no window"
  await settled '0:02.' || fail "the title says: $(title)"
  key t
  await test "$(title)" = 'R.O.V. OS BETA1' || fail "the title says: $(title)"
  xdotool mousemove --window "$wid" 22 470
  await pointer_at 22 470 || fail "the shell's pointer does not follow the viewer's: $seen"
  xdotool click 1
  start_menu_open
  echo "ok: after the take-over the viewer's click opens the start menu"
}

# The recording $1, made with the take-over, begins with the script's
# pointer and its button let go.
begins_with_the_release() {
  local first
  first=$(grep -m 3 -E '^(move|down|up) ' "$tmp/run/$1" | tr -d '\r' | tr '\n' ,)
  [ "$first" = 'move 300 300,down left,up left,' ] ||
    fail "the recording begins '$first', not with the script's pointer and button let go"
}

# Whether the title's time came back below the latest seen: a loop's start.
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

#!/usr/bin/env bash
# The real rovos started from a terminal as a user starts it, with no
# display: the graphics error and why without one, the options' answers and errors
# before any window is tried, and the hint after a missing config.cfg.
#
#   command_line_test.sh ROVOS VERSION ROVOS-REPLAY
set -u
# Its fail and cleanup; no X server is started.
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

[ $# -eq 3 ] || { echo "usage: $0 ROVOS VERSION ROVOS-REPLAY" >&2; exit 2; }
rovos=$(readlink -f "$1") version=$2 replay=$(readlink -f "$3")
tmp=$(mktemp -d)
trap cleanup EXIT
start_message='Spusta sa system R.O.V. OS BETA1, cakajte prosim...'
graphics_error='BGI Error: Graphics not initialized (use InitGraph)'

# Runs rovos in folder $1 with the arguments after it, with no display of
# any kind, as from a console or an ssh session (which may have no
# XDG_RUNTIME_DIR either), in the environment $session besides; a program
# that never ends is stopped after 30 s (exit code 124).
session=()
run() {
  local folder=$1
  shift
  (cd "$folder" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR \
    "${session[@]}" timeout 30 "$rovos" "$@") \
    >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
  out=$(cat "$tmp/out"; echo x) err=$(cat "$tmp/err"; echo x)
  out=${out%x} err=${err%x}
}

mkdir "$tmp/ready" "$tmp/empty"
printf '3\r\n' >"$tmp/ready/config.cfg"

# --- No display: the graphics error and exit code 1, at once, and one line
# on stderr saying why, nothing from the libraries: from a console or ssh, from
# a desktop's terminal where DISPLAY was unset (its XDG_RUNTIME_DIR kept), and
# with a display named that does not answer.
mkdir -m 700 "$tmp/xdg"
no_display='rovos: no display found: neither DISPLAY nor WAYLAND_DISPLAY is set'
no_display_cases=(
  "|$no_display"
  "XDG_RUNTIME_DIR=$tmp/xdg|$no_display"
  "DISPLAY=:4095|rovos: cannot open the display at DISPLAY=:4095"
  "XDG_RUNTIME_DIR=$tmp/xdg WAYLAND_DISPLAY=nowhere|rovos: cannot open the display at WAYLAND_DISPLAY=nowhere"
)
for case in "${no_display_cases[@]}"; do
  read -r -a session <<<"${case%%|*}"
  expected=${case#*|}
  run "$tmp/ready"
  [ $rc -ne 124 ] || fail "without a display (${session[*]}) rovos did not end"
  [ $rc -eq 1 ] || fail "without a display (${session[*]}) the exit code is $rc, not 1"
  [ "$out" = "$start_message$graphics_error"$'\n' ] ||
    fail "without a display (${session[*]}) stdout is not the start message and the graphics error"
  [ "$err" = "$expected"$'\n' ] || fail "without a display (${session[*]}) stderr is '$err'"
done
session=()
echo "ok: no display gives the graphics error, exit code 1 and one line saying why, ${#no_display_cases[@]} ways"

# --- A recording made without a display still replays.
run "$tmp/ready" --record "$tmp/nowindow.txt"
[ $rc -eq 1 ] || fail "rovos --record without a display ended with $rc, not 1"
(cd "$tmp/ready" && "$replay" "$tmp/nowindow.txt") >/dev/null 2>"$tmp/replay.err" ||
  fail "the recording made without a display does not replay: $(cat "$tmp/replay.err")"
echo "ok: a recording made without a display replays"

# --- --help and --version answer on stdout and end, whatever the folder holds.
run "$tmp/empty" --help
[ $rc -eq 0 ] && [ -z "$err" ] || fail "--help ended with $rc"
for word in 'Usage: rovos' --home --fullscreen '--scale N' '--record FILE' --version config.cfg LITT.CHR; do
  [[ $out == *"$word"* ]] || fail "--help does not mention $word"
done
echo "ok: --help"
run "$tmp/empty" -h
[ $rc -eq 0 ] && [[ $out == 'Usage: rovos'* ]] || fail "-h ended with $rc and printed '$out'"
echo "ok: -h is --help"
run "$tmp/empty" --version
[ $rc -eq 0 ] && [ -z "$err" ] || fail "--version ended with $rc"
[ "$out" = "rovos $version (R.O.V. OS BETA1)"$'\n' ] || fail "--version prints '$out'"
echo "ok: --version prints rovos $version"

# --- A bad option: one line naming it and --help, exit code 64, and no window
# tried (that would end with the graphics error's 1).
bad_cases=(
  "--fulscreen|unknown option '--fulscreen'"
  "-x|unknown option '-x'"
  "--scale|--scale needs a number"
  "--scale 0|--scale takes a whole number from 1 to 16, not '0'"
  "--scale two|--scale takes a whole number from 1 to 16, not 'two'"
  "--scale=17|--scale takes a whole number from 1 to 16, not '17'"
  "--home --scale -1|--scale takes a whole number from 1 to 16, not '-1'"
  "--record|--record needs a file name"
)
for case in "${bad_cases[@]}"; do
  args=${case%%|*} expected=${case#*|}
  # shellcheck disable=SC2086 # the arguments as words
  run "$tmp/ready" $args
  [ $rc -eq 64 ] || fail "rovos $args ended with $rc, not 64"
  [ -z "$out" ] || fail "rovos $args printed on stdout"
  [ "$err" = "rovos: $expected; see rovos --help"$'\n' ] || fail "rovos $args: stderr is '$err'"
done
echo "ok: ${#bad_cases[@]} bad options end with one line on stderr and exit code 64"

# --- A recording that cannot be made: its own line, and 64, before any window.
run "$tmp/ready" --record "$tmp/no/such/folder/session.txt"
[ $rc -eq 64 ] || fail "rovos --record into a missing folder ended with $rc, not 64"
[ "$err" = "rovos: cannot record to $tmp/no/such/folder/session.txt: No such file or directory"$'\n' ] ||
  fail "rovos --record into a missing folder: stderr is '$err'"
echo "ok: a recording that cannot be made ends with one line and exit code 64"

# --- Other arguments are still ignored: the shell starts and ends as without them.
for args in "config.cfg x" "-- --bogus -x" "- --scale=2"; do
  # shellcheck disable=SC2086 # the arguments as words
  run "$tmp/ready" $args
  [ $rc -eq 1 ] && [ "$out" = "$start_message$graphics_error"$'\n' ] ||
    fail "rovos $args ended with $rc"
done
echo "ok: words that are no options are ignored, and -- ends the options"

# --- An empty folder: the run-time error and code 2 as always, and on stderr
# where config.cfg was looked for and what helps.
run "$tmp/empty"
[ $rc -eq 2 ] || fail "in an empty folder the exit code is $rc, not 2"
[ "$out" = "${start_message}Runtime error 002 at 0010:0002."$'\n' ] || fail "in an empty folder stdout is '$out'"
[ "$err" = "rovos: no config.cfg in $tmp/empty; rovos --home runs in a folder of your own, rovos --help tells more"$'\n' ] ||
  fail "in an empty folder stderr is '$err'"
echo "ok: an empty folder gives code 2 and the hint on stderr"

#!/usr/bin/env bash
# The real window: rovos in a private X server must show the blue desktop,
# the taskbar and its pointer, follow the host's pointer, end with 143 on
# SIGTERM, and report the graphics error without a display.
#
#   window_test.sh ROVOS LITT.CHR
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick's import is missing.
set -u

[ $# -eq 2 ] || { echo "usage: $0 ROVOS LITT.CHR" >&2; exit 2; }
rovos=$(readlink -f "$1")
font=$(readlink -f "$2")
[ -x "$rovos" ] || { echo "FAIL: $1 is not an executable" >&2; exit 1; }
[ -f "$font" ] || { echo "FAIL: $2 is missing" >&2; exit 1; }
for tool in Xvfb xdotool import od; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done

start_message='Spusta sa system R.O.V. OS BETA1, cakajte prosim...'
limit=20  # seconds any awaited state may take to appear

tmp=$(mktemp -d)
xvfb_pid='' rovos_pid=''
cleanup() {
  [ -n "$rovos_pid" ] && kill -KILL "$rovos_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "FAIL: $*" >&2
  for f in out err; do
    [ -s "$tmp/$f" ] && { echo "--- rovos std$f:" >&2; cat -v "$tmp/$f" >&2; echo >&2; }
  done
  exit 1
}

mkdir "$tmp/run"
printf '1\r\n' >"$tmp/run/config.cfg"
cp "$font" "$tmp/run/LITT.CHR"

# Polls COMMAND until it succeeds or the limit passes.
await() {
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# --- Without any display: the graphics error and exit code 1.
(cd "$tmp/run" && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 60 "$rovos") \
  >"$tmp/out" 2>"$tmp/err"
rc=$?
grep -qF 'BGI Error: Graphics not initialized (use InitGraph)' "$tmp/out" ||
  fail "without a display, no graphics error on stdout (exit code $rc)"
[ $rc -eq 1 ] || fail "without a display the exit code is $rc, not 1"
echo "ok: no display gives the graphics error and exit code 1"

# --- A private X server. It picks a free display number itself; -noreset keeps
# the pointer where it is put while no client is connected.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
display_ready() {
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; fail "Xvfb did not start"; }
  grep -q '^[0-9]' "$tmp/display"
}
await display_ready || fail "Xvfb gave no display number"
DISPLAY=":$(head -n 1 "$tmp/display")"
export DISPLAY
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

# The host's pointer starts outside where the window will be, so the pointer
# the program shows is the one its driver put at the centre.
xdotool mousemove 0 0
pointer_parked() { [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" = "x:0 y:0" ]; }
await pointer_parked || fail "could not move the X pointer out of the way"

(cd "$tmp/run" && exec "$rovos") >"$tmp/out" 2>"$tmp/err" &
rovos_pid=$!

# Captures the window into shot.ppm and reads its header.
wid='' width='' height='' header=''
capture() {
  kill -0 "$rovos_pid" 2>/dev/null || { wait "$rovos_pid"; fail "rovos ended early with exit code $?"; }
  wid=$(xdotool search --onlyvisible --name 'R.O.V. OS' 2>/dev/null | tail -n 1)
  [ -n "$wid" ] || return 1
  import -window "$wid" -depth 8 "ppm:$tmp/shot.ppm" 2>/dev/null || return 1
  local magic size max
  { read -r magic; read -r size; read -r max; } <"$tmp/shot.ppm"
  [ "$magic" = P6 ] && [ "$max" = 255 ] || return 1
  width=${size% *} height=${size#* }
  header=$((${#magic} + ${#size} + ${#max} + 3))
}
# The colour of a picture pixel of the last capture, as RRGGBB.
pixel() {
  od -An -v -tx1 -j $((header + ($2 * width + $1) * 3)) -N 3 "$tmp/shot.ppm" | tr -d ' \n' | tr a-f A-F
}
# Whether every "X Y RRGGBB" given holds in a fresh capture; what was seen is
# kept in $seen.
seen=''
shows() {
  capture || return 1
  seen="window ${width}x${height}"
  local ok=0 c
  while [ $# -ge 3 ]; do
    c=$(pixel "$1" "$2")
    seen+=", ($1,$2)=$c"
    [ "$c" = "$3" ] || ok=1
    shift 3
  done
  return $ok
}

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
gone() { ! kill -0 "$rovos_pid" 2>/dev/null; }
await gone || fail "rovos did not end on SIGTERM"
wait "$rovos_pid"
rc=$?
rovos_pid=
[ $rc -eq 143 ] || fail "after SIGTERM the exit code is $rc, not 143"
[ "$(head -c ${#start_message} "$tmp/out")" = "$start_message" ] || fail "stdout does not start with the start message"
[ "$(tail -c 1 "$tmp/out" | od -An -tx1 | tr -d ' \n')" = 0a ] || fail "stdout does not end with a line end"
echo "ok: SIGTERM ends rovos with 143 after the start message"

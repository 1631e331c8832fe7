#!/usr/bin/env bash
# A user's journey through the real program: rovos in a private X server,
# driven by real X input (XTest, through xdotool) and looked at through the
# X server's copy of its window, never from inside the program.
#
# Start with a cyan desktop; open the start menu; open and close the About
# dialog; choose a blue desktop in the colour dialog and find it in
# config.cfg; save two pictures with Ctrl+F5; shut down from the start menu;
# start again on the blue desktop; and let the window lose the focus while
# the left button is held on the start button, which must not leave the
# shell waiting for a release.
#
#   journey_test.sh ROVOS LITT.CHR
#
# Exits 77 (skipped) when Xvfb, xdotool, xev or ImageMagick's import is missing.
set -u

[ $# -eq 2 ] || { echo "usage: $0 ROVOS LITT.CHR" >&2; exit 2; }
rovos=$(readlink -f "$1")
font=$(readlink -f "$2")
[ -x "$rovos" ] || { echo "FAIL: $1 is not an executable" >&2; exit 1; }
[ -f "$font" ] || { echo "FAIL: $2 is missing" >&2; exit 1; }
for tool in Xvfb xdotool xev import od; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done

start_message='Spusta sa system R.O.V. OS BETA1, cakajte prosim...'
closing_message='Normalne ukoncenie R.O.V. OS BETA1...'
limit=20  # seconds any awaited state may take to appear

tmp=$(mktemp -d)
xvfb_pid='' rovos_pid='' xev_pid=''
cleanup() {
  [ -n "$rovos_pid" ] && kill -KILL "$rovos_pid" 2>/dev/null
  [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

step='starting'
fail() {
  echo "FAIL ($step): $*" >&2
  for f in out err; do
    [ -s "$tmp/$f" ] && { echo "--- rovos std$f:" >&2; cat -v "$tmp/$f" >&2; echo >&2; }
  done
  exit 1
}

mkdir "$tmp/run"
printf '3\r\n' >"$tmp/run/config.cfg"
cp "$font" "$tmp/run/LITT.CHR"

# Polls COMMAND until it succeeds or the limit passes.
await() {
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# --- A private X server, on a display number it picks itself.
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

# Another client's window in a corner, to take the focus away later. There
# is no window manager: the focus is moved by hand.
xev -geometry 60x60+960+0 -name 'journey-other' >/dev/null 2>&1 &
xev_pid=$!
other=''
other_mapped() { other=$(xdotool search --onlyvisible --name '^journey-other$' 2>/dev/null | head -n 1); [ -n "$other" ]; }
await other_mapped || fail "the second window did not come up"

xdotool mousemove 0 0

wid=''
start_rovos() {
  (cd "$tmp/run" && exec "$rovos") >"$tmp/out" 2>"$tmp/err" &
  rovos_pid=$!
  wid=''
}

# Captures the window into shot.ppm and reads its header.
width='' height='' header=''
capture() {
  kill -0 "$rovos_pid" 2>/dev/null || { wait "$rovos_pid"; fail "rovos ended early with exit code $?"; }
  [ -n "$wid" ] || wid=$(xdotool search --onlyvisible --name 'R.O.V. OS' 2>/dev/null | tail -n 1)
  [ -n "$wid" ] || return 1
  import -window "$wid" -depth 8 "ppm:$tmp/shot.ppm" 2>/dev/null || { wid=''; return 1; }
  local magic size max
  { read -r magic; read -r size; read -r max; } <"$tmp/shot.ppm"
  [ "$magic" = P6 ] && [ "$max" = 255 ] || return 1
  width=${size% *} height=${size#* }
  header=$((${#magic} + ${#size} + ${#max} + 3))
}
# The colour of pixel X Y of a PPM file as RRGGBB.
pixel_of() {
  od -An -v -tx1 -j $(($3 + ($2 * $4 + $1) * 3)) -N 3 "$5" | tr -d ' \n' | tr a-f A-F
}
# Whether every "X Y RRGGBB" given holds in a fresh capture; what was seen is
# kept in $seen.
seen=''
shows() {
  capture || return 1
  [ "$width" -eq 640 ] && [ "$height" -eq 480 ] || { seen="window ${width}x${height}"; return 1; }
  seen=''
  local ok=0 c
  while [ $# -ge 3 ]; do
    c=$(pixel_of "$1" "$2" "$header" "$width" "$tmp/shot.ppm")
    seen+="($1,$2)=$c "
    [ "$c" = "$3" ] || ok=1
    shift 3
  done
  return $ok
}
# Waits for the picture named by the "X Y RRGGBB" triples.
expect_picture() {
  await shows "$@" || fail "the window did not show it; last seen: ${seen:-no window}"
  echo "ok: $step"
}

# Moves the X pointer to a picture pixel of the window: at 1x on a
# 1024x768 screen the window is the picture itself.
point() { xdotool mousemove --window "$wid" "$1" "$2"; }
# Presses a button there, waits for the picture the press brings, releases.
press() {
  local x=$1 y=$2 button=$3
  shift 3
  point "$x" "$y"
  xdotool mousedown "$button"
  await shows "$@" || { xdotool mouseup "$button"; fail "the press did not show; last seen: ${seen:-no window}"; }
  xdotool mouseup "$button"
  echo "ok: $step"
}

cyan=00AAAA blue=0000AA white=FFFFFF black=000000 grey=AAAAAA dark=555555 red=AA0000
desktop_picture=(100 100 "$cyan" 300 460 "$white" 300 470 "$grey" 589 463 "$dark" 636 477 "$white")
start_menu=(4 344 "$white" 125 462 "$black" 60 368 "$white" 60 369 "$black" 118 382 "$blue" 4 463 "$black")

# --- First run, on the cyan desktop of config.cfg.
start_rovos
step='the desktop, the taskbar and the pointer in the middle'
expect_picture "${desktop_picture[@]}" 318 237 "$white" 319 239 "$black"

step='the start button pressed'
point 20 470
press 20 470 1 4 463 "$black" 46 477 "$white"
step='the start menu open'
expect_picture "${start_menu[@]}"

step='"O firme R.O.V." highlighted'
point 60 355
expect_picture 6 349 "$white" 122 362 "$black" 110 360 "$dark"
step='"O firme R.O.V." pressed'
press 60 355 1 6 349 "$black" 122 362 "$white"
step='the About dialog'
expect_picture 119 139 "$white" 519 339 "$black" 500 145 "$red" 149 309 "$white" 4 344 "$cyan"
step='its OK pressed'
point 170 318
press 170 318 1 149 309 "$black" 194 326 "$white"
step='the About dialog closed'
expect_picture 119 139 "$cyan" 500 145 "$cyan" 519 339 "$cyan" 50 470 "$grey"

step='the desktop menu at the pointer'
point 200 150
press 200 150 3 290 200 "$black" 280 190 "$grey" 250 172 "$white"
step='"Farba plochy" highlighted'
point 240 160
expect_picture 203 155 "$white" 285 168 "$black" 280 165 "$dark"
step='"Farba plochy" pressed'
press 240 160 1 203 155 "$black" 285 168 "$white"
step='the colour dialog with the mark on cyan'
expect_picture 179 119 "$white" 459 359 "$black" 440 125 "$red" 214 207 "$black" 230 215 "$cyan"
step='blue chosen: the mark moves'
point 230 175
press 230 175 1 214 167 "$black" 214 207 "$grey"
step='OK pressed'
point 275 330
press 275 330 1 259 324 "$black"
step='the desktop repainted blue'
expect_picture 100 100 "$blue" 639 459 "$blue" 179 119 "$blue" 300 460 "$white" 300 470 "$grey"

step='config.cfg holding 1 and a line end'
config_blue() { [ "$(od -An -tx1 "$tmp/run/config.cfg" | tr -d ' \n')" = 310d0a ]; }
await config_blue || fail "config.cfg holds $(od -An -c "$tmp/run/config.cfg")"
echo "ok: $step"

# --- Ctrl+F5 saves the picture as shown, pointer included, and never
# overwrites: the second picture takes the next number.
step='Ctrl+F5 saves rovos-0001.png and rovos-0002.png'
point 400 300
await shows 399 298 "$white" 400 300 "$black" 100 100 "$blue" ||
  fail "the pointer did not come to (400, 300); last seen: $seen"
xdotool windowfocus "$wid" 2>/dev/null
xdotool key ctrl+F5
saved() { [ -s "$tmp/run/rovos-0001.png" ]; }
await saved || fail "no rovos-0001.png after Ctrl+F5"
xdotool key ctrl+F5
saved_again() { [ -s "$tmp/run/rovos-0002.png" ]; }
await saved_again || fail "no rovos-0002.png after a second Ctrl+F5"
# An indexed PNG of 640x480 with 4 bits a pixel: IHDR's width, height,
# bit depth 4 and colour type 3.
ihdr=$(od -An -v -tx1 -j 16 -N 10 "$tmp/run/rovos-0001.png" | tr -d ' \n')
[ "$ihdr" = 00000280000001e00403 ] || fail "rovos-0001.png is no 640x480 4-bit indexed PNG (IHDR $ihdr)"
convert "$tmp/run/rovos-0001.png" -depth 8 "ppm:$tmp/saved.ppm" 2>/dev/null || fail "rovos-0001.png cannot be read"
for p in "100 100 $blue" "399 298 $white" "400 300 $black" "300 470 $grey"; do
  set -- $p
  c=$(pixel_of "$1" "$2" 15 640 "$tmp/saved.ppm")
  [ "$c" = "$3" ] || fail "rovos-0001.png has $c at ($1, $2), not $3"
done
echo "ok: $step"

step='the start button pressed again'
point 20 470
press 20 470 1 4 463 "$black"
step='the start menu open again'
expect_picture "${start_menu[@]}"
step='"Vypnut R.O.V. OS" highlighted'
point 60 445
expect_picture 6 439 "$white" 122 452 "$black" 110 450 "$dark"
step='"Vypnut R.O.V. OS" pressed'
point 60 445
xdotool mousedown 1
await shows 6 439 "$black" 122 452 "$white" || { xdotool mouseup 1; fail "the press did not show; last seen: $seen"; }
xdotool mouseup 1
echo "ok: $step"
step='the shut-down'
gone() { ! kill -0 "$rovos_pid" 2>/dev/null; }
await gone || fail "rovos did not end"
wait "$rovos_pid"
rc=$?
rovos_pid=''
[ $rc -eq 0 ] || fail "the exit code is $rc, not 0"
expected_out="$start_message$closing_message"$'\n'
[ "$(cat "$tmp/out"; echo x)" = "${expected_out}x" ] || fail "the console text is not the start and closing message"
echo "ok: $step, exit code 0"

# --- Second run: the colour chosen is there.
start_rovos
step='the blue desktop after a new start'
expect_picture 100 100 "$blue" 639 459 "$blue" 300 460 "$white" 319 239 "$black"

# The left button goes down on the start button, and the window loses the
# focus before it comes up: the window lets the button go, so the shell ends
# its wait for the release and opens the menu while the X button is still held.
step='focus lost with the button held on the start button'
xdotool windowfocus "$wid" 2>/dev/null
point 20 470
xdotool mousedown 1
await shows 4 463 "$black" 46 477 "$white" || { xdotool mouseup 1; fail "the press did not show; last seen: $seen"; }
xdotool windowfocus "$other" 2>/dev/null
await shows "${start_menu[@]}" || { xdotool mouseup 1; fail "the menu did not open; last seen: $seen"; }
xdotool mouseup 1
echo "ok: $step"

step='"Vypnut R.O.V. OS" highlighted with the focus back'
xdotool windowfocus "$wid" 2>/dev/null
point 60 445
expect_picture 6 439 "$white" 110 450 "$dark"
step='a shut-down after the focus came back'
xdotool mousedown 1
await shows 6 439 "$black" || { xdotool mouseup 1; fail "the press did not show; last seen: $seen"; }
xdotool mouseup 1
await gone || fail "rovos did not end"
wait "$rovos_pid"
rc=$?
rovos_pid=''
[ $rc -eq 0 ] || fail "the exit code is $rc, not 0"
echo "ok: $step, exit code 0"

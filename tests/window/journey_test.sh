#!/usr/bin/env bash
# A user's journey through the real program: rovos in a private X server,
# driven by real X input (XTest, through xdotool) and looked at through the
# X server's copy of its window, never from inside the program.
#
# Start with a cyan desktop; open the start menu; open and close the About
# dialog; choose a blue desktop in the colour dialog and find it in
# config.cfg; save two pictures with Ctrl+F5, the name shown in the title;
# shut down from the start menu; start again on the blue desktop; open the
# start menu with the first click while another window has the focus; and
# let the window lose the focus while
# the left button is held on the start button, which must not leave the
# shell waiting for a release.
#
#   journey_test.sh ROVOS LITT.CHR
#
# Exits 77 (skipped) when Xvfb, xdotool, xev or ImageMagick's import is missing.
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

session_args "$@"
require_tools Xvfb xdotool xev import od

start_message='Spusta sa system R.O.V. OS BETA1, cakajte prosim...'
closing_message='Normalne ukoncenie R.O.V. OS BETA1...'
poll=0.05
step='starting'
open_session 3

# --- A private X server.
start_xvfb 1024x768

# Another client's window in a corner, to take the focus away later. There
# is no window manager: the focus is moved by hand.
xev -geometry 60x60+960+0 -name 'journey-other' >/dev/null 2>&1 &
client_pids+=("$!")
other=''
other_mapped() { other=$(xdotool search --onlyvisible --name '^journey-other$' 2>/dev/null | head -n 1); [ -n "$other" ]; }
await other_mapped || fail "the second window did not come up"

park_pointer

# At 1x the window is the whole picture, and a capture of another size does
# not count.
capture() {
  capture_window || return 1
  [ "$width" -eq 640 ] && [ "$height" -eq 480 ] || { seen="window ${width}x${height}"; return 1; }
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
# Started from the desktop menu there is no terminal: the title tells the
# name for a few seconds.
title() { xdotool getwindowname "$wid" 2>/dev/null; }
# Under Wine the folder is the drive Z: names it, with Windows' separators.
wine_run=$(printf 'Z:%s' "$tmp/run" | tr / '\\')
seen_title=
titled() {
  seen_title=$(title)
  [ "$seen_title" = "R.O.V. OS BETA1 - saved rovos-0002.png in $tmp/run" ] ||
    [ "$seen_title" = "R.O.V. OS BETA1 - saved rovos-0002.png in $wine_run" ]
}
await titled || fail "the title is '$seen_title', not the saved picture's name"
await eval '[ "$(title)" = "R.O.V. OS BETA1" ]' || fail "the title kept '$(title)'"
# An indexed PNG of 640x480 with 4 bits a pixel: IHDR's width, height,
# bit depth 4 and colour type 3.
ihdr=$(od -An -v -tx1 -j 16 -N 10 "$tmp/run/rovos-0001.png" | tr -d ' \n')
[ "$ihdr" = 00000280000001e00403 ] || fail "rovos-0001.png is no 640x480 4-bit indexed PNG (IHDR $ihdr)"
convert "$tmp/run/rovos-0001.png" -depth 8 "ppm:$tmp/saved.ppm" 2>/dev/null || fail "rovos-0001.png cannot be read"
for p in "100 100 $blue" "399 298 $white" "400 300 $black" "300 470 $grey"; do
  # shellcheck disable=SC2086 # X Y RRGGBB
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
expect_exit 0
expected_out="$start_message$closing_message"$'\n'
[ "$(cat "$tmp/out"; echo x)" = "${expected_out}x" ] || fail "the console text is not the start and closing message"
echo "ok: $step, exit code 0"

# --- Second run: the colour chosen is there.
start_rovos
step='the blue desktop after a new start'
expect_picture 100 100 "$blue" 639 459 "$blue" 300 460 "$white" 319 239 "$black"

# Another window has the focus: the first click on the start button opens
# the menu, as in any window; a click on the desktop closes it again.
step='the first click on an inactive window'
xdotool windowfocus "$other" 2>/dev/null
focus_elsewhere() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$other" ]; }
await focus_elsewhere || fail "the other window did not take the focus"
point 20 470
xdotool mousedown 1
await shows 4 463 "$black" || { xdotool mouseup 1; fail "the press did not show; last seen: $seen"; }
xdotool mouseup 1
await shows "${start_menu[@]}" || fail "the menu did not open; last seen: $seen"
echo "ok: $step"
step='the menu closed by a click on the desktop'
point 300 200
xdotool click 1
expect_picture 4 344 "$blue" 120 350 "$blue" 100 445 "$blue"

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
expect_exit 0
echo "ok: $step, exit code 0"

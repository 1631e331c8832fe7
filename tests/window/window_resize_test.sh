#!/usr/bin/env bash
# The real window survives what a desktop does to it: resized larger,
# smaller than the picture and back, the picture always whole factors and
# centred, the pointer still landing where it is shown; minimised and
# restored (unmapped and mapped again, as a window manager does), the
# picture redrawn; and minimised while the left button is held on the start
# button and released meanwhile, which must leave no button stuck.
#
#   window_resize_test.sh ROVOS LITT.CHR
#
# Exits 77 (skipped) when Xvfb, xdotool, xwininfo or ImageMagick's import is missing.
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

session_args "$@"
require_tools Xvfb xdotool xwininfo import od

step='starting'
open_session 1

# No window manager: minimising is done as one does it, by unmapping.
start_xvfb 1600x1200
park_pointer

start_rovos

alive() { rovos_alive 'rovos ended'; }

find_window() {
  alive
  # shellcheck disable=SC2119 # mapped or not
  wid=$(rovos_window)
  [ -n "$wid" ]
}
await find_window || fail "no window appeared"

map_state() { xwininfo -id "$wid" 2>/dev/null | sed -n 's/^ *Map State: //p'; }
mapped() { alive; [ "$(map_state)" = IsViewable ]; }
unmapped() { alive; [ "$(map_state)" = IsUnMapped ]; }

# Captures the window into shot.ppm: its size, and where the picture lies in
# it, enlarged by the largest whole factor that fits and centred, or shrunk
# keeping its shape when the window is smaller than the picture.
ox='' oy='' pw='' ph=''
capture() {
  alive
  shoot_window || return 1
  read_shot || return 1
  local f
  f=$((width / 640 < height / 480 ? width / 640 : height / 480))
  if [ $f -ge 1 ]; then
    pw=$((640 * f)) ph=$((480 * f))
  elif [ $((width * 480)) -le $((height * 640)) ]; then
    pw=$width ph=$((width * 480 / 640))
  else
    pw=$((height * 640 / 480)) ph=$height
  fi
  ox=$(((width - pw) / 2)) oy=$(((height - ph) / 2))
}
# The window pixel at the middle of picture pixel (x, y): wx, wy. The
# shared shows looks through it.
to_window() {
  wx=$((ox + (2 * $1 + 1) * pw / 1280)) wy=$((oy + (2 * $2 + 1) * ph / 960))
}
sized() { capture && [ "$width" -eq "$1" ] && [ "$height" -eq "$2" ]; }

blue=0000AA grey=AAAAAA white=FFFFFF black=000000
# The blue desktop, the taskbar's top line and body, the raised start button.
desktop=(100 100 "$blue"  400 300 "$blue"  300 460 "$white"  300 470 "$grey"  4 463 "$white"  60 360 "$blue")
# The start menu's panel over the desktop, and the pressed start button.
start_menu=(100 100 "$blue"  60 360 "$grey"  4 344 "$white"  4 463 "$black")

step='the first picture'
await shows "${desktop[@]}" || fail "the desktop did not appear; last seen: $seen"
echo "ok: $seen"

# To the screen's corner, so that the largest size still lies on the screen
# and is captured whole.
at_corner() { xwininfo -id "$wid" | grep -q 'geometry [0-9]*x[0-9]*+0+0$'; }
xdotool windowmove "$wid" 0 0
await at_corner || fail "the window did not move to the screen's corner"

# Clicks picture pixel (x, y) through the host's pointer.
click_picture() {
  capture || fail "no capture to aim a click by"
  to_window "$1" "$2"
  xdotool mousemove --window "$wid" "$wx" "$wy" click 1
}

for size in "1000 700" "1300 1000" "500 300" "1500 1100" "640 480"; do
  step="resized to ${size/ /x}"
  # shellcheck disable=SC2086 # W H
  xdotool windowsize "$wid" $size
  # shellcheck disable=SC2086
  await sized $size || fail "the window did not take the size; it is ${width}x$height"
  await shows "${desktop[@]}" || fail "the picture is not whole and centred; last seen: $seen"
  if [ "${size% *}" -ge 640 ]; then
    to_window 0 0
    [ $wx -le 1 ] || [ "$(shot_pixel 0 0)" = $black ] || fail "the border is not black"
    # The pointer lands where the picture shows it: the start button opens the
    # menu, a click on the desktop closes it.
    click_picture 20 470
    await shows "${start_menu[@]}" || fail "a click on the start button opened no menu; last seen: $seen"
    click_picture 400 100
    await shows "${desktop[@]}" || fail "a click on the desktop did not close the menu; last seen: $seen"
  fi
  echo "ok: $seen"
done

step='minimised and restored'
xdotool windowunmap "$wid"
await unmapped || fail "the window did not go"
xdotool windowmap "$wid"
await mapped || fail "the window did not come back"
await shows "${desktop[@]}" || fail "the picture was not drawn again; last seen: $seen"
echo "ok: $seen"

# Held on the start button, the shell waits for the release; the window goes
# with the button down and the release comes while it is away. With the
# input focus the window learns of it by losing the focus; without, the
# button must not stay held all the same.
root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
for focus in "on the window" elsewhere; do
  step="minimised with the left button held on the start button, the focus $focus"
  if [ "$focus" = elsewhere ]; then xdotool windowfocus "$root"; else xdotool windowfocus "$wid"; fi
  capture || fail "no capture"
  to_window 20 470
  xdotool mousemove --window "$wid" "$wx" "$wy" mousedown 1
  await shows 4 463 $black 60 360 $blue || fail "the start button did not show pressed; last seen: $seen"
  xdotool windowunmap "$wid"
  await unmapped || fail "the window did not go"
  xdotool mouseup 1
  alive
  xdotool windowmap "$wid"
  await mapped || fail "the window did not come back"
  await shows "${start_menu[@]}" ||
    fail "after the release the start menu is not drawn: a button is stuck; last seen: $seen"
  # The next clicks are seen as ever: none is lost to a button still
  # thought held.
  click_picture 400 100
  await shows "${desktop[@]}" || fail "the first click afterwards did not close the menu; last seen: $seen"
  click_picture 20 470
  await shows "${start_menu[@]}" || fail "the start button no longer opens the menu; last seen: $seen"
  click_picture 400 100
  await shows "${desktop[@]}" || fail "the menu did not close; last seen: $seen"
  echo "ok: $seen"
done

step='SIGTERM'
kill -TERM "$rovos_pid"
expect_exit 143 SIGTERM
echo "ok: rovos ended with 143 after all of it"

#!/usr/bin/env bash
# The real window on a desktop as users have it: on X11 under a real window
# manager (openbox), or on Wayland under weston, whose X11 back-end runs
# inside a private X server that the test drives and reads back. With the
# start menu open and the pointer on the start button, Alt+Enter into full
# screen and back leaves the picture, the pointer included, as it was, with
# the full screen centred, and no entry chosen. The first screen size also
# holds what happens once: a saved picture's note in full screen, beside the
# picture and never in it; on X11 a --scale that does not fit, a window
# refused below 640x480, a maximised window, and the pictures folder of a
# localised user-dirs.dirs; on Wayland the compositor's end.
#
#   window_desktop_test.sh ROVOS LITT.CHR FIND_PICTURE x11|wayland WxH [once]
#
# Exits 77 (skipped) when a tool or the system's server is missing.
set -u
# shellcheck source=tests/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

[ $# -ge 5 ] || { echo "usage: $0 ROVOS LITT.CHR FIND_PICTURE x11|wayland WxH [once]" >&2; exit 2; }
find_picture=$(readlink -f "$3") system=$4 screen=$5 once=${6:-}
session_args "$1" "$2"
require_tools Xvfb xdotool xprop import convert compare od
case $system in
  x11) require_tools openbox ;;
  wayland) require_tools weston ;;
  *) echo "usage: the system is x11 or wayland" >&2; exit 2 ;;
esac
screen_w=${screen%x*} screen_h=${screen#*x}

step="starting on $system at $screen"
open_session 1
start_xvfb "$screen"

# What the program's picture is read through: rovos's own window on X11, the
# compositor's output on Wayland, where pointer and keys go in too.
target=''
if [ "$system" = x11 ]; then
  start_openbox
else
  start_weston "$screen_w" "$screen_h"
  target=$weston_window
fi
park_pointer

# Captures what shows rovos's picture into shot.ppm and finds the picture in
# it: ox, oy, its factor f.
ox='' oy='' f='' desktop_colour=0000AA
capture() {
  rovos_alive 'rovos ended'
  if [ "$system" = x11 ]; then
    capture_window || return 1
    target=$wid
  else
    shoot "$target" || return 1
    read_shot || return 1
  fi
  local found
  found=$("$find_picture" "$tmp/shot.ppm" "$desktop_colour") || return 1
  read -r ox oy f <<<"$found"
}
to_window() { wx=$((ox + $1 * f + f / 2)) wy=$((oy + $2 * f + f / 2)); }

point() { capture || fail "no capture to aim by"; to_window "$1" "$2"; xdotool mousemove --window "$target" "$wx" "$wy"; }
# Clicks there once the pointer has moved in the picture, away from elsewhere.
click_picture() {
  capture && picture_as_shown "$tmp/unmoved.ppm" || fail "no capture to aim by"
  point "$1" "$2"
  await eval '! shows_as "$tmp/unmoved.ppm"' || fail "the pointer did not move to ($1,$2)"
  xdotool click 1
}

blue=0000AA grey=AAAAAA white=FFFFFF black=000000
desktop=(100 100 "$blue"  400 300 "$blue"  300 460 "$white"  300 470 "$grey"  4 463 "$white")
start_menu=(100 100 "$blue"  60 360 "$grey"  4 344 "$white"  4 463 "$black")

# weston puts a new window at random, partly off the screen when it is not
# small: on Wayland the window starts at 1x.
if [ "$system" = x11 ]; then start_rovos; else start_rovos --scale 1; fi
await shows "${desktop[@]}" || fail "the desktop did not appear; last seen: ${seen:-nothing}"
window_f=$f
echo "ok: the desktop in a window, x$f"

# Full screen at the largest whole factor, centred with black borders.
full_screen() {
  local full_f=$((screen_w / 640 < screen_h / 480 ? screen_w / 640 : screen_h / 480))
  [ "$f" -eq "$full_f" ] && [ "$ox" -eq $(((screen_w - 640 * f) / 2)) ] &&
    [ "$oy" -eq $(((screen_h - 480 * f) / 2)) ] &&
    { [ "$system" = wayland ] || { [ "$width" -eq "$screen_w" ] && [ "$height" -eq "$screen_h" ]; }; }
}
windowed() {
  [ "$f" -eq "$window_f" ] && { [ "$system" = wayland ] || [ "$width" -lt "$screen_w" ]; }
}

step='the start menu opened with a real click'
click_picture 20 470
await shows "${start_menu[@]}" || fail "no start menu; last seen: $seen"
picture_as_shown "$tmp/menu.ppm"
echo "ok: $step"

for way in 'into full screen' 'back into the window'; do
  step="Alt+Enter $way with the menu open and the pointer on the start button"
  xdotool key alt+Return
  if [ "$way" = 'into full screen' ]; then
    await eval 'capture && full_screen' || fail "no centred full screen; the picture is at ($ox,$oy) x$f in ${width}x$height"
  else
    await eval 'capture && windowed' || fail "no window again; the picture is at ($ox,$oy) x$f in ${width}x$height"
  fi
  # The same picture: the pointer on the same pixel, the menu as it was.
  await shows_as "$tmp/menu.ppm" || fail "the picture changed: $seen"
  echo "ok: $step: the same picture, at ($ox,$oy) x$f"
done

step='a click on the desktop after both changes'
click_picture 400 100
await shows "${desktop[@]}" || fail "the menu did not close; last seen: $seen"
echo "ok: $step closes the menu: nothing was chosen, the pointer lands where shown"

if [ "$system" = wayland ]; then
  # Nothing holds the pointer in the window after the changes: off it, over
  # the compositor's own desktop, and back, it lands where it is.
  step='the pointer off the window and back after both changes'
  capture || fail "no capture to aim by"
  if [ "$ox" -ge 40 ]; then off_x=$((ox - 30)); else off_x=$((ox + 640 * f + 30)); fi
  xdotool mousemove --window "$target" "$off_x" $((oy + 240 * f))
  point 300 200
  await pointer_at 300 200 || fail "the arrow is not at (300,200): $seen"
  echo "ok: $step"
fi

if [ -n "$once" ]; then
  # --- A saved picture's note in full screen: beside the picture, where no
  # title shows, and never in the picture itself.
  step='Ctrl+F5 in full screen'
  capture && picture_as_shown "$tmp/desktop.ppm"
  xdotool key alt+Return
  await eval 'capture && full_screen' || fail "no full screen"
  await shows_as "$tmp/desktop.ppm" || fail "the picture changed: $seen"
  # On X11 the arrow is the X server's cursor at the full screen's factor,
  # the window's own picture without it.
  if [ "$system" = x11 ]; then
    await eval 'capture && cursor_is_arrow && no_drawn_arrow 400 100' ||
      fail "in full screen the arrow is not the cursor: $seen"
    echo "ok: in full screen the arrow is the cursor, x$f"
  fi
  border_lit() {
    capture || return 1
    convert "$tmp/shot.ppm" -crop "${screen_w}x$((screen_h - oy - 480 * f))+0+$((oy + 480 * f))" +repage \
      -format '%[fx:maxima.r]' info: 2>/dev/null | grep -q '^1'
  }
  xdotool key ctrl+F5
  await border_lit || fail "no note below the picture"
  shows_as "$tmp/desktop.ppm" || fail "the note went into the picture: $seen"
  saved=$tmp/run/rovos-0001.png
  [ -s "$saved" ] || fail "no rovos-0001.png"
  convert "$saved" -fill black -draw 'rectangle 575,462 639,479' "ppm:$tmp/saved.ppm"
  [ "$(compare -metric AE "$tmp/saved.ppm" "$tmp/desktop.ppm" null: 2>&1)" = 0 ] ||
    fail "the saved picture is not the picture shown"
  await eval '! border_lit' || fail "the note stayed"
  echo "ok: the note showed below the picture and went; the saved picture is the one shown"
  xdotool key alt+Return
  await eval 'capture && windowed' || fail "no window again"
fi

if [ -n "$once" ] && [ "$system" = x11 ]; then
  # --- A window refused below one whole picture.
  step='resized below 640x480'
  client_size() { xwininfo -id "$wid" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}'; }
  sized() { [ "$(client_size)" = "$1" ]; }
  xdotool windowsize "$wid" 700 520
  await sized 700x520 || fail "the window did not take 700x520: $(client_size)"
  xdotool windowsize "$wid" 500 300
  await sized 640x480 || fail "the window is $(client_size), not refused below 640x480"
  await shows "${desktop[@]}" || fail "no whole picture at 640x480; last seen: $seen"
  echo "ok: the window manager keeps the window at 640x480"

  kill -TERM "$rovos_pid"
  expect_exit 143 SIGTERM

  # --- A --scale that does not fit: the largest that does with the
  # window's frame, as without --scale, and one line.
  step='--scale 16'
  fits=$window_f
  start_rovos --scale 16
  await shows "${desktop[@]}" || fail "no desktop; last seen: ${seen:-nothing}"
  [ "$f" -eq "$fits" ] || fail "the window is x$f, not x$fits"
  [ "$(cat "$tmp/err")" = "rovos: --scale 16 does not fit the screen; the window is the largest that does, --scale $fits" ] ||
    fail "stderr is '$(cat "$tmp/err")'"
  echo "ok: --scale 16 gives x$fits and says so"
  kill -TERM "$rovos_pid"
  expect_exit 143 SIGTERM

  # --- The pictures folder as a Slovak desktop names it, under --home.
  step='user-dirs.dirs naming ~/Obrázky'
  desktop_colour=00AAAA
  home=$tmp/home
  mkdir -p "$home/.config"
  # shellcheck disable=SC2016 # $HOME is the file's own
  printf '# written by xdg-user-dirs-update\nXDG_PICTURES_DIR="$HOME/Obr\xc3\xa1zky"\n' >"$home/.config/user-dirs.dirs"
  (cd "$tmp/run" && exec env -u XDG_PICTURES_DIR -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" \
    "$rovos" --home) >"$tmp/out" 2>"$tmp/err" &
  rovos_pid=$! wid=''
  await shows 100 100 00AAAA 300 470 "$grey" || fail "no cyan desktop of a new --home; last seen: ${seen:-nothing}"
  xdotool key ctrl+F5
  await test -s "$home/Obrázky/rovos-0001.png" || fail "no picture in ~/Obrázky: $(find "$home" -name '*.png')"
  [ ! -e "$home/Pictures" ] || fail "an English ~/Pictures was made"
  title() { xdotool getwindowname "$wid" 2>/dev/null; }
  titled() { [ "$(title)" = "R.O.V. OS BETA1 - saved rovos-0001.png in ~/Obrázky" ]; }
  await titled || fail "the title is '$(title)'"
  echo "ok: Ctrl+F5 saves into ~/Obrázky and the title says so"
fi

if [ -n "$once" ] && [ "$system" = wayland ]; then
  # --- The compositor gone: a lost display is no shut-down, and says so.
  step='the compositor ended'
  kill -TERM "${client_pids[-1]}"
  expect_exit 1 'the end of the compositor'
  [ "$(cat "$tmp/err")" = "rovos: the display's connection was lost" ] || fail "stderr is '$(cat "$tmp/err")'"
  echo "ok: rovos ended with 1 and one line when its display went"
fi

if [ -n "$rovos_pid" ]; then
  step='SIGTERM'
  kill -TERM "$rovos_pid"
  expect_exit 143 SIGTERM
  echo "ok: rovos ended with 143"
fi

#!/usr/bin/env bash
# shellcheck disable=SC2317 # the cases and helpers are called by name, from the table and await
# The contract every host keeps (docs/hosts.md), as one table: a row for
# each case, a column for each host. A cell is one of
#   run          this script's driver runs it against that host;
#   gtest        the scripted host's own table runs it, in the shell's
#                process (tests/shell/host_contract_test.cpp, same names);
#   held: WHERE  an existing test holds it the same way, and is not repeated;
#   n/a: WHY     the host cannot run it.
# The scripted host's column is here too, so that the table is whole.
#
#   host_contract_test.sh x11|wayland|wine ROVOS LITT.CHR FIND_PICTURE
#
# x11: the SDL window in a private X server; wayland: the SDL window under
# weston, inside one; wine: the Win32 window of the Windows build that
# ROVOS_WINDOWS_BUILD names, under Wine (ROVOS is then not used). Exits 77
# (skipped) when a tool, the Windows build or the system's server is missing.
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

contract=(
  # case|scripted|x11|wayland|wine
  "PictureChangeReachesTheScreen|gtest|run|run|run"
  "ClickWholeBetweenTwoPollsIsAnswered|held: MainLoop.AClickThatCameWholeBetweenTwoPollsIsAnsweredAsAnyClick (tests/shell/main_loop_test.cpp)|run|run|run"
  "IdleWaitCostsNothingAndReturnsOnInput|gtest|run|run|run"
  "AltEnterKeepsThePointersPixel|n/a: no window and no keys|held: WindowHost.Desktop.x11.* (window_desktop_test.sh), under openbox at three screen sizes|held: WindowHost.Desktop.wayland.* (window_desktop_test.sh)|run"
  "ScaleThatDoesNotFitIsClamped|n/a: no screen to fit; rovos-replay's --scale only enlarges its pictures|held: WindowHost.Desktop.x11.1280x1024.once (window_desktop_test.sh), with a window manager's frame|run|run"
  "EveryWayOutFinishesRecordingAndMovie|gtest|run|run|run"
  "ThePointerIsTheSystemsCursorWhereItIsExact|n/a: no system cursor; its pictures compose the arrow as every capture does|run|held: SystemCursor.TheArrowIsTheCursorOnlyWhereTheSystemShowsItAsDrawn (tests/unit/system_cursor_test.cpp), the choice at each scale, and WindowHost.Desktop.wayland.* (window_desktop_test.sh), the arrow where the pointer is through Alt+Enter: weston lays its cursor into its output, which no capture tells from a drawn arrow|run"
)
# The ways out each window host is ended by, in that case. With no window
# at all there is no movie; that the recording is finished then is held by
# CommandLine.AsAUserMeetsIt (command_line_test.sh) for the SDL window.
# weston closes no window on another's asking; Wine has no POSIX signals
# for a Windows program, whose Ctrl+C comes from a console it does not
# have here.
declare -A ways=(
  [x11]="shut-down closed SIGTERM SIGINT"
  [wayland]="shut-down SIGTERM SIGINT display-lost"
  [wine]="shut-down closed"
)

[ $# -eq 4 ] || { echo "usage: $0 x11|wayland|wine ROVOS LITT.CHR FIND_PICTURE" >&2; exit 2; }
host=$1 find_picture=$(readlink -f "$4")
case $host in
  x11) column=3 ;;
  wayland) column=4; require_tools weston ;;
  wine)
    column=5
    [ -n "${ROVOS_WINDOWS_BUILD:-}" ] || { echo "SKIP: ROVOS_WINDOWS_BUILD names no Windows build (make windows)" >&2; exit 77; }
    build=$(readlink -f "$ROVOS_WINDOWS_BUILD")
    if [ ! -x "$build/wine-run" ] || [ ! -e "$build/rovos.exe" ]; then
      echo "FAIL: no rovos.exe and wine-run in $build (make windows)" >&2
      exit 1
    fi
    ;;
  *) echo "usage: the host is x11, wayland or wine" >&2; exit 2 ;;
esac
require_tools Xvfb xdotool import convert compare od python3
if [ "$host" = wine ]; then
  session_args "$build/wine-run" "$3"
else
  session_args "$2" "$3"
fi

screen_w=1024 screen_h=768
open_session 1
if [ "$host" = wine ]; then
  # rovos.exe as the user starts it, through Wine, in its own server.
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$build/wine-run" "$build/rovos.exe" >"$tmp/rovos"
  chmod +x "$tmp/rovos"
  rovos=$tmp/rovos
  export HOME=$tmp/home
  mkdir -p "$HOME"
  "$build/wine-run" --server -p
  trap '"$build/wine-run" --server -k; cleanup' EXIT
fi
start_xvfb "${screen_w}x$screen_h"
[ "$host" = wayland ] && start_weston "$screen_w" "$screen_h"
park_pointer
: >"$tmp/pids"

# The whole screen is read back, and the picture found in it wherever the
# window or the compositor put it: ox, oy and its factor f.
ox='' oy='' f='' desktop_colour=0000AA
capture() {
  rovos_alive 'rovos ended'
  shoot root || return 1
  read_shot || return 1
  local found
  found=$("$find_picture" "$tmp/shot.ppm" "$desktop_colour") || return 1
  read -r ox oy f <<<"$found"
}
to_window() { wx=$((ox + $1 * f + f / 2)) wy=$((oy + $2 * f + f / 2)); }
# The X pointer is over picture pixel (x, y).
system_pointer_on() {
  local X Y
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep -E '^[XY]=[0-9]+$')"
  seen="the system pointer at (${X:-?},${Y:-?}), the picture at ($ox,$oy) x$f"
  [ -n "${X:-}" ] && [ $(((X - ox) / f)) = "$1" ] && [ $(((Y - oy) / f)) = "$2" ]
}
# The X pointer onto picture pixel (x, y); the screen is the X server's.
point() { capture || fail "no capture to aim by"; to_window "$1" "$2"; xdotool mousemove "$wx" "$wy"; }
# The window that takes the keys: rovos's own, or on Wayland the compositor's.
key() {
  local target=$weston_window
  [ "$host" = wayland ] || target=$(rovos_window --onlyvisible)
  xdotool windowfocus "$target" 2>/dev/null
  xdotool key "$@"
}

blue=0000AA grey=AAAAAA white=FFFFFF black=000000
desktop=(100 100 "$blue"  400 300 "$blue"  300 460 "$white"  300 470 "$grey"  4 463 "$white")
start_menu=(100 100 "$blue"  60 360 "$grey"  4 344 "$white"  4 463 "$black")
start_desktop() {
  start_rovos "$@"
  echo "$rovos_pid" >>"$tmp/pids"
  await shows "${desktop[@]}" || fail "the desktop did not appear; last seen: ${seen:-nothing}"
}
stop_rovos() {
  kill -TERM "$rovos_pid"
  expect_exit 143 SIGTERM
}
# The process's processor time so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$rovos_pid/stat" 2>/dev/null; }

# --- The cases, each with the window started and ended by itself.
PictureChangeReachesTheScreen() {
  start_desktop
  point 300 200
  await pointer_at 300 200 || fail "the moved pointer is not shown at (300, 200); last seen: $seen"
  point 20 470
  xdotool click 1
  await shows "${start_menu[@]}" || fail "the start menu is not shown; last seen: $seen"
  stop_rovos
}

# Made whole while rovos is stopped: press and release both wait in its
# queue, and the next look at it takes them together.
ClickWholeBetweenTwoPollsIsAnswered() {
  start_desktop
  point 20 470
  await pointer_at 20 470 || fail "the pointer is not shown on the start button; last seen: $seen"
  kill -STOP "$rovos_pid"
  xdotool mousedown 1 mouseup 1
  kill -CONT "$rovos_pid"
  await shows "${start_menu[@]}" || fail "the whole click opened no start menu; last seen: $seen"
  stop_rovos
}

# Idle, the program sleeps in its wait: at two looks in a row it is asleep
# in a system call, and its processor time has not moved between them.
idle_now='' idle_last=''
asleep_and_still() {
  local now state call was=$idle_last
  now=$(cpu_ticks)
  state=$(awk '{print $3}' "/proc/$rovos_pid/stat" 2>/dev/null)
  call=$(cut -d' ' -f1 "/proc/$rovos_pid/syscall" 2>/dev/null)
  idle_last=$now
  idle_now="ticks ${was:-?} then ${now:-?}, state ${state:-?}, system call ${call:-?}"
  [ -n "$now" ] && [ "$was" = "$now" ] && [ "$state" = S ] && [ "$call" != running ]
}
IdleWaitCostsNothingAndReturnsOnInput() {
  start_desktop
  await asleep_and_still || fail "the idle desktop keeps the processor busy: $idle_now"
  point 300 200
  await pointer_at 300 200 || fail "the move after the idle wait is not shown; last seen: $seen"
  stop_rovos
}

# With the start menu open and the pointer on the start button, into full
# screen and back: the picture, the pointer included, as it was.
full_screen() {
  local full_f=$((screen_w / 640 < screen_h / 480 ? screen_w / 640 : screen_h / 480))
  [ "$f" -eq "$full_f" ] && [ "$ox" -eq $(((screen_w - 640 * f) / 2)) ] &&
    [ "$oy" -eq $(((screen_h - 480 * f) / 2)) ]
}
AltEnterKeepsThePointersPixel() {
  start_desktop
  local window_x=$ox window_y=$oy
  point 20 470
  xdotool click 1
  await shows "${start_menu[@]}" || fail "no start menu; last seen: $seen"
  picture_as_shown "$tmp/menu.ppm"
  key alt+Return
  await eval 'capture && full_screen' || fail "no centred full screen; the picture is at ($ox,$oy) x$f"
  await shows_as "$tmp/menu.ppm" || fail "in full screen the picture changed: $seen"
  key alt+Return
  await eval 'capture && [ "$ox" -eq "$window_x" ] && [ "$oy" -eq "$window_y" ]' ||
    fail "not back in the window at ($window_x,$window_y); the picture is at ($ox,$oy) x$f"
  await shows_as "$tmp/menu.ppm" || fail "back in the window the picture changed: $seen"
  stop_rovos
}

# Over the picture the arrow is the X server's cursor (Wine's too), the
# arrow at the window's factor, and the window holds no drawn arrow;
# Ctrl+F5 still shows it, pixel for pixel the cursor. Where the picture
# cuts the arrow (the start button) and over the bars beside the picture,
# it is drawn, and over the bars the ordinary cursor shows. (Full screen on
# X11 without a window manager is no test: the window is left where it was.)
arrow_as_cursor() { capture && pointer_at "$1" "$2" && cursor_is_arrow && no_drawn_arrow "$1" "$2"; }
ThePointerIsTheSystemsCursorWhereItIsExact() {
  # The screenshot takes the first number that no picture or movie has.
  rm -f "$tmp"/run/rovos-*
  start_desktop
  point 300 200
  await arrow_as_cursor 300 200 || fail "the arrow is not the cursor at (300, 200): $seen"
  cursor_as_picture "$tmp/cursor16.ppm" || fail "the cursor's pixels cannot be read"
  # A click on the desktop first, as a user's, gives the window the keys.
  xdotool click 1
  key ctrl+F5
  await test -s "$tmp/run/rovos-0001.png" || fail "Ctrl+F5 saved no picture"
  convert "$tmp/run/rovos-0001.png" -crop 16x16+299+198 +repage "ppm:$tmp/saved16.ppm"
  [ "$(compare -metric AE "$tmp/saved16.ppm" "$tmp/cursor16.ppm" null: 2>&1)" = 0 ] ||
    fail "Ctrl+F5's arrow is not the cursor's"
  echo "ok: the cursor is the arrow, x$f, and Ctrl+F5 shows it"
  point 20 470
  drawn_at_edge() { capture && pointer_at 20 470 && ! cursor_is_arrow; }
  await drawn_at_edge || fail "the arrow cut by the picture's edge is not drawn: $seen"
  echo "ok: drawn on the start button"
  # Black bars beside the picture: a window made larger by hand, or under
  # Wine, which keeps a window at its own size, full screen.
  if [ "$host" = wine ]; then
    key alt+Return
    await eval 'capture && full_screen' || fail "no centred full screen; the picture is at ($ox,$oy) x$f"
    await drawn_at_edge || fail "in full screen the arrow is not drawn on the start button: $seen"
  else
    xdotool windowsize "$(rovos_window --onlyvisible)" 900 600
    await eval 'capture && [ "$ox" -gt 0 ]' || fail "no bars beside the picture; it is at ($ox,$oy) x$f"
    # On X11 the resize puts the system pointer back on the shell's, on the
    # start button: the move over the bars comes after that, as a user's would.
    if [ "$host" = x11 ]; then
      await system_pointer_on 20 470 || fail "the resize left the system pointer elsewhere: $seen"
    fi
  fi
  xdotool mousemove $((ox / 2)) $((oy + 200 * f))
  drawn_over_bars() { capture && shows 0 200 "$black" 1 200 "$white" && ! cursor_is_arrow; }
  await drawn_over_bars || fail "over the bars the arrow is not drawn at the picture's edge: $seen"
  echo "ok: drawn at its clamped place over the bars, with the ordinary cursor"
  stop_rovos
}

ScaleThatDoesNotFitIsClamped() {
  start_desktop
  local fits=$f
  stop_rovos
  start_desktop --scale 16
  [ "$f" -eq "$fits" ] || fail "--scale 16 gives x$f, not x$fits"
  local said
  said=$(tr -d '\r' <"$tmp/err")
  [ "$said" = "rovos: --scale 16 does not fit the screen; the window is the largest that does, --scale $fits" ] ||
    fail "stderr is '$said'"
  stop_rovos
}

# Each way out with a recording and a movie under way: the recording ends
# with its last wait, or expects the shell's own exit; the movie ends with
# the GIF's trailer.
EveryWayOutFinishesRecordingAndMovie() {
  local way code last
  for way in ${ways[$host]}; do
    step="the way out: $way"
    rm -f "$tmp/run/rec.txt" "$tmp"/run/rovos-*.gif
    start_desktop --record rec.txt
    # A click on the desktop first, as a user's: the compositor gives the
    # keys to the window it was clicked in, and the shell does nothing with it.
    point 300 200
    await pointer_at 300 200 || fail "the pointer is not shown at (300, 200); last seen: $seen"
    xdotool click 1
    key ctrl+shift+F5
    await test -s "$tmp/run/rovos-0001.gif" || fail "Ctrl+Shift+F5 began no movie"
    case $way in
      shut-down)
        point 20 470
        xdotool click 1
        start_menu_open
        point 20 445
        xdotool click 1
        code=0 ;;
      closed) python3 "$(dirname "$0")/close_window.py" "$(rovos_window --onlyvisible)" || fail "could not close the window"; code=0 ;;
      SIGTERM) kill -TERM "$rovos_pid"; code=143 ;;
      SIGINT) kill -INT "$rovos_pid"; code=130 ;;
      display-lost) kill -TERM "${client_pids[-1]}"; code=1 ;;
    esac
    expect_exit "$code" "$way"
    last=$(tail -n 1 "$tmp/run/rec.txt" | tr -d '\r')
    if [ "$way" = shut-down ]; then
      [ "$last" = 'expect exit 0' ] || fail "the recording ends with '$last', not expect exit 0"
    else
      [[ $last =~ ^wait\ [0-9]+$ ]] || fail "the recording ends with '$last', not its last wait"
    fi
    [ "$(tail -c 1 "$tmp/run/rovos-0001.gif" | od -An -tx1 | tr -d ' \n')" = 3b ] ||
      fail "the movie has no trailer: it was not finished"
    echo "ok: $way ends with $code, the recording and the movie finished"
  done
  step=''
}

status=0
for row in "${contract[@]}"; do
  name=${row%%|*}
  cell=$(cut -d'|' -f"$column" <<<"$row")
  case $cell in
    run)
      step=$name
      # Each case in a subshell of its own: a failure ends that case alone.
      if ("$name"); then echo "ok: $name"; else status=1; fi
      # What a failed case left running goes before the next.
      while read -r pid; do kill -KILL "$pid" 2>/dev/null; done <"$tmp/pids"
      : >"$tmp/pids"
      ;;
    *) echo "-- $name: $cell" ;;
  esac
done
step=''
exit $status

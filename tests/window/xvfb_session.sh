# shellcheck shell=bash
# What the real-window tests share: rovos run from a scratch folder in a
# private X server, its window found through xdotool and read back through
# the X server's copy of it, and polling for what is expected. Sourced by
# window_test.sh, journey_test.sh, window_resize_test.sh, record_test.sh,
# window_movie_test.sh, window_desktop_test.sh and package_test.sh; every
# function works on the globals below.
#
#   session_args "$@"         ROVOS LITT.CHR: sets rovos and font, or exits 2/1.
#   require_tools TOOL...     exits 77 (skipped) when one is missing.
#   open_session COLOUR       scratch folder $tmp, its cleanup on exit, and
#                             $tmp/run with config.cfg holding COLOUR and LITT.CHR.
#   fail MESSAGE              reports the failure (with $step when set) and
#                             rovos's output, and exits 1.
#   await COMMAND...          polls COMMAND every $poll seconds for $limit seconds.
#   start_xvfb WxH            a private X server on a free display, exported as DISPLAY.
#   park_pointer              puts the X pointer in the screen's top left corner.
#   start_openbox             a real window manager on the X server, once it runs.
#   start_weston W H          a Wayland compositor, weston, in a W x H window of
#                             the X server ($weston_window), once it takes
#                             clients; rovos is then started on it alone.
#   start_rovos [ARG...]      starts rovos in $tmp/run, in $rovos_env besides
#                             the test's own; $rovos_pid, $wid cleared.
#   rovos_alive WHAT          fails with "WHAT with exit code N" when rovos ended.
#   gone                      whether rovos has ended.
#   expect_exit CODE [CAUSE]  waits for rovos to end and fails unless with CODE.
#   rovos_window [OPTION...]  the id of rovos's window (xdotool search options).
#   shoot WINDOW              copies WINDOW (an id, or root) into $tmp/shot.ppm
#                             as the user sees it, the X server's cursor laid
#                             over it; $tmp/bare.ppm is the copy without.
#   shoot_window              shoot "$wid".
#   read_shot                 width, height and header of shot.ppm; fails unless P6.
#   pixel_of X Y HEADER WIDTH FILE   a PPM pixel as RRGGBB.
#   shot_pixel X Y            a pixel of shot.ppm as RRGGBB.
#   to_window X Y             the window pixel wx, wy showing picture pixel (X, Y);
#                             the window is the picture itself unless redefined.
#   capture_window            copies rovos's visible window into shot.ppm and
#                             reads its header; the window found is kept in
#                             $wid until it can no longer be read.
#   capture                   capture_window, unless a caller defines its own.
#   shows X Y RRGGBB...       whether a fresh capture holds every triple; what
#                             was seen is in $seen.
#   see WHAT X Y RRGGBB...    awaits shows X Y RRGGBB..., or fails naming WHAT.
#   picture_as_shown FILE     the picture of shot.ppm at ox, oy, factor f (as a
#                             caller's capture finds it), back at 640x480, its
#                             clock covered, into FILE.
#   shows_as FILE             whether a fresh capture shows the picture of FILE.
#   pointer_at X Y            whether the shell's pointer is drawn at (X, Y).
#   cursor_is_arrow           whether the X server's cursor is the shell's arrow
#                             at factor f, its hot spot in the arrow's picture
#                             pixel (1, 2); what was seen is in $seen.
#   no_drawn_arrow X Y        whether bare.ppm, at ox, oy, factor f, holds only
#                             the desktop's blue where the arrow at (X, Y) lies.
#   cursor_as_picture FILE    the cursor's pixels, the clear ones on the
#                             desktop's blue, at one picture pixel each, into FILE.
#   start_menu_open           awaits the start menu, fully drawn.
#   highlighted X Y           awaits the start menu's entry at (X, Y) lit.

limit=20   # seconds any awaited state may take to appear
poll=0.1   # seconds between two looks
step=''
rovos='' font='' tmp=''
xvfb_pid='' rovos_pid='' weston_window=''
client_pids=()  # other X clients, ended before the X server
rovos_env=()    # env(1) arguments for rovos's environment
wid='' width='' height='' header='' wx='' wy='' seen=''

session_args() {
  [ $# -eq 2 ] || { echo "usage: $0 ROVOS LITT.CHR" >&2; exit 2; }
  rovos=$(readlink -f "$1")
  font=$(readlink -f "$2")
  [ -x "$rovos" ] || { echo "FAIL: $1 is not an executable" >&2; exit 1; }
  [ -f "$font" ] || { echo "FAIL: $2 is missing" >&2; exit 1; }
}

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
  done
}

# rovos is killed first so that it never outlives its display.
cleanup() {
  local pid
  [ -n "$rovos_pid" ] && kill -KILL "$rovos_pid" 2>/dev/null
  for pid in "${client_pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}

open_session() {
  tmp=$(mktemp -d)
  trap cleanup EXIT
  trap 'exit 1' INT TERM HUP
  mkdir "$tmp/run"
  printf '%s\r\n' "$1" >"$tmp/run/config.cfg"
  cp "$font" "$tmp/run/LITT.CHR"
}

fail() {
  echo "FAIL${step:+ ($step)}: $*" >&2
  local f
  for f in out err; do
    [ -s "$tmp/$f" ] && { echo "--- rovos std$f:" >&2; cat -v "$tmp/$f" >&2; echo >&2; }
  done
  exit 1
}

await() {
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep "$poll"
  done
}

# The server picks a free display number itself, so tests can run side by
# side; -noreset keeps the pointer where it is put while no client is
# connected.
display_ready() {
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; fail "Xvfb did not start"; }
  grep -qs '^[0-9]' "$tmp/display"
}
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  await display_ready || fail "Xvfb gave no display number"
  DISPLAY=":$(head -n 1 "$tmp/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

park_pointer() { xdotool mousemove 0 0; }

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_openbox() {
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  client_pids+=("$!")
  await wm_ready || fail "openbox did not start: $(cat "$tmp/openbox.log")"
}

# weston's own folder, as a Wayland session has one; rovos gets the session's
# variables and no DISPLAY, as on a desktop without X.
weston_ready() {
  [ -S "$tmp/xdg/rovos-test" ] || return 1
  weston_window=$(xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n 1)
  [ -n "$weston_window" ]
}
start_weston() {
  mkdir -m 700 "$tmp/xdg"
  XDG_RUNTIME_DIR=$tmp/xdg weston --backend=x11-backend.so --width="$1" --height="$2" \
    --socket=rovos-test --idle-time=0 >"$tmp/weston.log" 2>&1 &
  client_pids+=("$!")
  await weston_ready || fail "weston did not start: $(tail -n 5 "$tmp/weston.log")"
  rovos_env=(-u DISPLAY WAYLAND_DISPLAY=rovos-test "XDG_RUNTIME_DIR=$tmp/xdg")
}

start_rovos() {
  (cd "$tmp/run" && exec env "${rovos_env[@]}" "$rovos" "$@") >"$tmp/out" 2>"$tmp/err" &
  rovos_pid=$!
  wid=''
}

rovos_alive() {
  kill -0 "$rovos_pid" 2>/dev/null && return 0
  local rc
  wait "$rovos_pid"
  rc=$?
  fail "$1 with exit code $rc"
}

gone() { ! kill -0 "$rovos_pid" 2>/dev/null; }

# CAUSE names what ends it ("SIGTERM") in the messages.
expect_exit() {
  local code=$1 cause=${2:-} rc
  await gone || fail "rovos did not end${cause:+ on $cause}"
  wait "$rovos_pid"
  rc=$?
  rovos_pid=''
  [ $rc -eq "$code" ] || fail "${cause:+after $cause }the exit code is $rc, not $code"
}

rovos_window() { xdotool search "$@" --name 'R.O.V. OS' 2>/dev/null | tail -n 1; }

# A copy of a window never holds the cursor, which shows the shell's arrow
# where the system's cursor is the arrow (x_cursor.cpp, which CTest names).
shoot() {
  import -window "$1" -depth 8 "ppm:$tmp/bare.ppm" 2>/dev/null || return 1
  [ -x "${X_CURSOR_TOOL:-}" ] || fail "X_CURSOR_TOOL names no x_cursor"
  "$X_CURSOR_TOOL" lay "$1" "$tmp/bare.ppm" "$tmp/shot.ppm"
}
shoot_window() { shoot "$wid"; }

read_shot() {
  local magic size max
  { read -r magic; read -r size; read -r max; } <"$tmp/shot.ppm"
  [ "$magic" = P6 ] && [ "$max" = 255 ] || return 1
  width=${size% *} height=${size#* }
  header=$((${#magic} + ${#size} + ${#max} + 3))
}

pixel_of() {
  od -An -v -tx1 -j $(($3 + ($2 * $4 + $1) * 3)) -N 3 "$5" | tr -d ' \n' | tr a-f A-F
}
shot_pixel() { pixel_of "$1" "$2" "$header" "$width" "$tmp/shot.ppm"; }

to_window() { wx=$1 wy=$2; }

# The clock is covered: a minute may turn between two pictures.
picture_as_shown() {
  convert "$tmp/shot.ppm" -crop "$((640 * f))x$((480 * f))+$ox+$oy" +repage -sample '640x480!' \
    -fill black -draw 'rectangle 575,462 639,479' "ppm:$1" 2>/dev/null
}
shows_as() {
  capture && picture_as_shown "$tmp/now.ppm" || return 1
  seen="$(compare -metric AE "$1" "$tmp/now.ppm" null: 2>&1) pixels differ, picture at ($ox,$oy) x$f"
  [ "${seen%% *}" = 0 ]
}

capture_window() {
  rovos_alive 'rovos ended early'
  [ -n "$wid" ] || wid=$(rovos_window --onlyvisible)
  [ -n "$wid" ] || return 1
  shoot_window || { wid=''; return 1; }
  read_shot
}
capture() { capture_window; }

shows() {
  capture || return 1
  seen="window ${width}x${height}"
  local ok=0 c
  while [ $# -ge 3 ]; do
    to_window "$1" "$2"
    c=$(shot_pixel "$wx" "$wy")
    seen+=", ($1,$2)=$c"
    [ "$c" = "$3" ] || ok=1
    shift 3
  done
  return $ok
}

see() {
  local what=$1
  shift
  await shows "$@" || fail "$what is not shown; last seen: $seen"
}

# The arrow's tip is black, the edge beside it white, whatever lies beneath.
pointer_at() { shows "$1" "$2" 000000 $(($1 + 1)) "$2" FFFFFF $(($1 + 2)) $(($2 + 1)) FFFFFF; }

cursor_is_arrow() {
  local w h hx hy
  read -r w h hx hy _ _ <<<"$("$X_CURSOR_TOOL" facts 2>/dev/null)"
  seen="cursor ${w:-?}x${h:-?}, hot spot (${hx:-?},${hy:-?}), factor $f"
  [ "${w:-0}" -eq $((16 * f)) ] && [ "${h:-0}" -eq $((16 * f)) ] &&
    [ $((${hx:-0} / f)) -eq 1 ] && [ $((${hy:-0} / f)) -eq 2 ]
}
no_drawn_arrow() {
  local found
  found=$(convert "$tmp/bare.ppm" -crop "$((9 * f))x$((16 * f))+$((ox + ($1 - 1) * f))+$((oy + ($2 - 2) * f))" \
    +repage -unique-colors -depth 8 -format '%w %[hex:p{0,0}]' info: 2>/dev/null)
  seen="the arrow's place holds ${found%% *} colours"
  [ "${found:0:8}" = "1 0000AA" ]
}
cursor_as_picture() {
  "$X_CURSOR_TOOL" save "$tmp/cursor.ppm" &&
    convert "$tmp/cursor.ppm" -fill '#0000AA' -opaque '#FF00FF' -sample '16x16!' "ppm:$1"
}

start_menu_open() { see 'the start menu' 120 350 AAAAAA 100 445 AAAAAA; }
highlighted() { see "the start menu's entry at ($1, $2) lit" 100 "$2" 555555; }

#!/usr/bin/env bash
# Ctrl+Shift+F5 in the real window, driven through XTest: a movie of the
# pointer's rests, numbered with the screenshots and named in the title while
# it records. Read back through giflib: one frame for each picture, each as
# long as it was shown by the clock outside, and the last frame the picture
# a Ctrl+F5 right after the stop saves. Then a movie on a disk that fills up:
# one line on stderr, the frames that fitted kept, and the shell goes on.
# Then a movie killed with SIGKILL as it records: still a movie. Last a disk
# full before the movie's first frame: no file left.
#
#   window_movie_test.sh ROVOS LITT.CHR GIF_FACTS
#
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

[ $# -eq 3 ] || { echo "usage: $0 ROVOS LITT.CHR GIF_FACTS" >&2; exit 2; }
gif_facts=$(readlink -f "$3")
session_args "$1" "$2"
require_tools Xvfb xdotool import compare

title() { xdotool getwindowname "$wid" 2>/dev/null; }
titled() { [ "$(title)" = "$1" ]; }
now_cs() { echo $(($(date +%s%N) / 10000000)); }

open_session 3
start_xvfb 1024x768
park_pointer
start_rovos
await shows 100 100 00AAAA 300 470 AAAAAA || fail "no cyan desktop; last seen: ${seen:-no window}"

step='a screenshot before the movie'
xdotool mousemove --window "$wid" 100 100
await pointer_at 100 100 || fail "the pointer is not drawn at (100, 100); last seen: $seen"
xdotool key ctrl+F5
await test -s "$tmp/run/rovos-0001.png" || fail "Ctrl+F5 saved no rovos-0001.png"

step='the movie'
# The taskbar's clock turns a minute on its own; the movie starts early in a
# minute, so that no turn falls among the rests.
early_in_a_minute() { [ "$(date +%-S)" -lt 45 ]; }
await early_in_a_minute || fail "the clock stayed late in the minute"
# The rests, each a picture of its own; the clock outside brackets them. A
# rest is held for 0.4 s from the moment the pointer is seen drawn, so the
# picture lasts that long however late the shell drew it.
rests=(200 150 320 240 500 300 120 400)
before_start=$(now_cs)
xdotool key ctrl+shift+F5
await titled "R.O.V. OS BETA1 - recording rovos-0002.gif in $tmp/run" || fail "the title is '$(title)'"
after_start=$(now_cs)
i=0
while [ $i -lt ${#rests[@]} ]; do
  xdotool mousemove --window "$wid" "${rests[$i]}" "${rests[$((i + 1))]}"
  await pointer_at "${rests[$i]}" "${rests[$((i + 1))]}" ||
    fail "the pointer is not drawn at rest $((i / 2 + 1)); last seen: $seen"
  sleep 0.4
  i=$((i + 2))
done
before_stop=$(now_cs)
xdotool key ctrl+shift+F5
await titled "R.O.V. OS BETA1 - saved rovos-0002.gif in $tmp/run" || fail "after the stop the title is '$(title)'"
after_stop=$(now_cs)
xdotool key ctrl+F5
await test -s "$tmp/run/rovos-0003.png" || fail "Ctrl+F5 after the movie saved no rovos-0003.png"
[ -s "$tmp/run/rovos-0002.gif" ] || fail "no rovos-0002.gif; the folder holds: $(ls "$tmp/run")"

"$gif_facts" "$tmp/run/rovos-0002.gif" "$tmp/last.png" >"$tmp/facts" || fail "giflib cannot read the movie"
{ read -r frames; read -r -a delays; } <"$tmp/facts"
moves=$((${#rests[@]} / 2))
# The picture at the start, then one for each rest; the taskbar's clock may
# have turned a minute meanwhile.
[ "$frames" -eq $((moves + 1)) ] || [ "$frames" -eq $((moves + 2)) ] ||
  fail "$frames frames for $moves rests: ${delays[*]}"
total=0
for d in "${delays[@]}"; do total=$((total + d)); done
# From the first picture to the stop, as the clock outside saw it, to the
# hundredth a frame is rounded to.
[ $total -ge $((before_stop - after_start - 2)) ] && [ $total -le $((after_stop - before_start + 2)) ] ||
  fail "the frames last $total hundredths, the movie between $((before_stop - after_start)) and $((after_stop - before_start)): ${delays[*]}"
# Every rest lasted its 0.4 seconds at least.
for d in "${delays[@]:1:$((moves - 1))}"; do
  [ "$d" -ge 38 ] || fail "a rest of 0.4 s lasts $d hundredths: ${delays[*]}"
done
# The taskbar's clock may turn a minute between the stop and the screenshot,
# so its tray is left out of the comparison.
without_clock() { convert "$1" -fill black -draw 'rectangle 580,458 639,479' "$2"; }
without_clock "$tmp/last.png" "$tmp/last-unclocked.png"
without_clock "$tmp/run/rovos-0003.png" "$tmp/shot-unclocked.png"
differing=$(compare -metric AE "$tmp/last-unclocked.png" "$tmp/shot-unclocked.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the movie's last frame and the screenshot after it differ in $differing pixels"
echo "ok: $frames frames lasting $total hundredths (${delays[*]}), the last one the screenshot"


step='a full disk'
kill -TERM "$rovos_pid"
expect_exit 143 SIGTERM
# Files may grow to 4 KiB, as if the disk were full beyond: the movie's
# first frames fit, the later ones do not. A program that ignores SIGXFSZ,
# as a shell may leave it, gets the write's error instead of being killed.
(cd "$tmp/run" && ulimit -f 4 && trap '' XFSZ && exec "$rovos") >"$tmp/out" 2>"$tmp/err" &
rovos_pid=$! wid=''
await shows 100 100 00AAAA 300 470 AAAAAA || fail "no cyan desktop; last seen: ${seen:-no window}"
xdotool key ctrl+shift+F5
await titled "R.O.V. OS BETA1 - recording rovos-0004.gif in $tmp/run" || fail "the title is '$(title)'"
# Each move a new picture for the movie, once the shell has drawn it.
stopped() { [ -s "$tmp/err" ]; }
for _ in $(seq 100); do
  stopped && break
  xdotool mousemove --window "$wid" 20 20
  await pointer_at 20 20 || stopped || fail "the pointer is not drawn at (20, 20); last seen: $seen"
  xdotool mousemove --window "$wid" 620 420
  await pointer_at 620 420 || stopped || fail "the pointer is not drawn at (620, 420); last seen: $seen"
done
await stopped || fail "the movie went on writing beyond the limit"
await titled "R.O.V. OS BETA1 - cannot save rovos-0004.gif in $tmp/run" || fail "the title says '$(title)'"
[ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "more than one line on stderr"
grep -q '^rovos: the recording of rovos-0004.gif stopped: .*File too large$' "$tmp/err" ||
  fail "stderr says: $(cat "$tmp/err")"
# What fitted is a movie of every frame finished.
"$gif_facts" "$tmp/run/rovos-0004.gif" "$tmp/full.png" >"$tmp/facts" ||
  fail "giflib cannot read what the full disk kept"
read -r kept <"$tmp/facts"
# The shell goes on: "Vypnut R.O.V. OS" from the start menu ends it.
xdotool mousemove --window "$wid" 22 470
await pointer_at 22 470 || fail "the pointer is not drawn on the start button; last seen: $seen"
xdotool click 1
start_menu_open
xdotool mousemove --window "$wid" 60 445
highlighted 60 445
xdotool click 1
expect_exit 0 'the shut-down after the full disk'
echo "ok: $(cat "$tmp/err"), $kept frames kept"

step='a killed movie'
start_rovos
await shows 100 100 00AAAA 300 470 AAAAAA || fail "no cyan desktop; last seen: ${seen:-no window}"
xdotool key ctrl+shift+F5
await titled "R.O.V. OS BETA1 - recording rovos-0005.gif in $tmp/run" || fail "the title is '$(title)'"
# The pointer keeps moving; the kill comes as soon as giflib finds a few
# frames in the file being written, while more are on their way.
wanted=$((2 + RANDOM % 4)) frames=0
for i in $(seq 200); do
  xdotool mousemove --window "$wid" $((20 + i * 37 % 600)) $((20 + i * 53 % 400))
  sleep 0.05
  if "$gif_facts" "$tmp/run/rovos-0005.gif" "$tmp/killed.png" >"$tmp/facts" 2>/dev/null; then
    read -r frames <"$tmp/facts"
    [ "$frames" -ge "$wanted" ] && break
  fi
done
[ "$frames" -ge "$wanted" ] || fail "the movie never held $wanted frames"
xdotool mousemove --window "$wid" 620 20
kill -KILL "$rovos_pid"
expect_exit 137 SIGKILL
"$gif_facts" "$tmp/run/rovos-0005.gif" "$tmp/killed.png" >"$tmp/facts" ||
  fail "giflib cannot read the killed movie"
read -r after <"$tmp/facts"
[ "$after" -ge "$frames" ] || fail "the killed movie holds $after frames, $frames were read before"
echo "ok: killed with $frames frames read, $after in the file"

step='a disk full before the first frame'
# 1 KiB takes the file's start but not the desktop's first frame: a movie
# without a frame leaves no file.
(cd "$tmp/run" && ulimit -f 1 && trap '' XFSZ && exec "$rovos") >"$tmp/out" 2>"$tmp/err" &
rovos_pid=$! wid=''
await shows 100 100 00AAAA 300 470 AAAAAA || fail "no cyan desktop; last seen: ${seen:-no window}"
xdotool key ctrl+shift+F5
await titled "R.O.V. OS BETA1 - recording rovos-0006.gif in $tmp/run" || fail "the title is '$(title)'"
xdotool key ctrl+shift+F5
await titled "R.O.V. OS BETA1 - cannot save rovos-0006.gif in $tmp/run" || fail "the title says '$(title)'"
grep -q '^rovos: the recording of rovos-0006.gif stopped: .*File too large$' "$tmp/err" ||
  fail "stderr says: $(cat "$tmp/err")"
[ ! -e "$tmp/run/rovos-0006.gif" ] || fail "a movie without a frame left $(wc -c <"$tmp/run/rovos-0006.gif") bytes"
kill -TERM "$rovos_pid"
expect_exit 143 SIGTERM
echo "ok: no file left"

#!/usr/bin/env bash
# A stranger's script and a mistyped name, as rovos-replay and rovos meet
# them from a terminal: every hostile line and path is refused with its
# line, or written only as a picture in the folder the run is in; no pipe
# makes a program wait, no sparse file or endless device makes one read or
# copy more than the shell itself reads; a signal leaves no scratch folder.
# What could hang or grow runs under a time limit and, outside the
# sanitizers' build (whose allocator reserves far more), a memory limit.
#
#   hostile_input_test.sh ROVOS ROVOS-REPLAY LITT.CHR plain|sanitized
set -u
# shellcheck source=tests/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

[ $# -eq 4 ] || { echo "usage: $0 ROVOS ROVOS-REPLAY LITT.CHR plain|sanitized" >&2; exit 2; }
rovos=$(readlink -f "$1") replay=$(readlink -f "$2") font=$(readlink -f "$3") build=$4
tmp=$(mktemp -d)
trap cleanup EXIT
start_message='Spusta sa system R.O.V. OS BETA1, cakajte prosim...'
limits=(timeout 60)
[ "$build" = sanitized ] || limits+=(prlimit --as=$((1024 * 1024 * 1024)))

# A fresh folder $tmp/run with config.cfg and LITT.CHR, the current one.
fresh() {
  rm -rf "$tmp/run" "$tmp/outside"
  mkdir "$tmp/run" "$tmp/outside"
  printf '3\r\n' >"$tmp/run/config.cfg"
  cp "$font" "$tmp/run/LITT.CHR"
  cd "$tmp/run" || fail "no folder $tmp/run"
}

# Runs a program under the limits in the current folder; $rc, $out, $err.
run() {
  "${limits[@]}" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
  out=$(cat "$tmp/out"; echo x) err=$(cat "$tmp/err"; echo x)
  out=${out%x} err=${err%x}
}

# The folder's entries besides config.cfg, LITT.CHR and s.txt, hidden ones included.
made_here() {
  find . -mindepth 1 -maxdepth 1 ! -name config.cfg ! -name LITT.CHR ! -name s.txt -printf '%f\n' | sort | tr '\n' ' '
}

# --- Hostile lines: each refused before the shell starts, with exit 121
# and its line, and nothing made anywhere.
name_rule='expected shot NAME.png, a plain file name of this folder (no / or \, no :, no .., no control character)'
device_rule="a shot's name may not be a device's (CON, PRN, AUX, NUL, COM1, LPT1, ...)"
ten_years=$(( (3653 * 86400 * 1000 + 2147483646) / 2147483647 ))
cases=(
  'shot ../escape.png|s.txt:1: '"$name_rule"
  'shot /tmp/OUTSIDE/any.png|s.txt:1: '"$name_rule"
  'shot sub/a.png|s.txt:1: '"$name_rule"
  'shot a..png|s.txt:1: '"$name_rule"
  'shot .png|s.txt:1: '"$name_rule"
  'shot picture.gif|s.txt:1: '"$name_rule"
  'shot picture.PNG|s.txt:1: '"$name_rule"
  'shot \tmp\x.png|s.txt:1: '"$name_rule"
  'shot C:\users\esc.png|s.txt:1: '"$name_rule"
  'shot C:x.png|s.txt:1: '"$name_rule"
  'shot sub\x.png|s.txt:1: '"$name_rule"
  'shot x.png:stream.png|s.txt:1: '"$name_rule"
  'shot CON.png|s.txt:1: '"$device_rule"
  'shot nul.png|s.txt:1: '"$device_rule"
  'shot Com1.png|s.txt:1: '"$device_rule"
  'shot LPT9.page.png|s.txt:1: '"$device_rule"
  $'shot com\xc2\xb9.png|s.txt:1: '"$device_rule"
  $'wait 5\nshot nul\x01x.png|s.txt:2: '"$name_rule"
  $'shot red\x1b[31m.png|s.txt:1: '"$name_rule"
  "shot $(printf 'n%.0s' {1..197}).png|s.txt:1: a shot's name has at most 200 bytes"
  'date 2026-02-30|s.txt:1: expected date YYYY-MM-DD'
  'probe state|s.txt:1: probe belongs to the test suite; rovos-replay has none'
  $'# R.O.V. OS session recorded\rwait 5\rshot cr.png|s.txt:1: lines end with CR only; save it with LF or CR LF line ends'
  $'wait 5\rshot cr.png|s.txt:1: lines end with CR only; save it with LF or CR LF line ends'
  $'wait 5\r\nshot a.png\r\nwait 5\rshot cr.png|s.txt:3: lines end with CR only; save it with LF or CR LF line ends'
)
for c in "${cases[@]}"; do
  fresh
  printf '%s\n' "${c%%|*}" >s.txt
  run "$replay" s.txt
  [ $rc -eq 121 ] && [ "$err" = "${c#*|}"$'\n' ] && [ -z "$out" ] && [ -z "$(made_here)" ] ||
    fail "the line '${c%%|*}' gave $rc, '$err', and made '$(made_here)'"
done
# A NUL inside a name, which a shell variable cannot hold.
fresh
printf 'shot nul\0.png\n' >s.txt
run "$replay" s.txt
[ $rc -eq 121 ] && [ "$err" = "s.txt:1: $name_rule"$'\n' ] && [ -z "$(made_here)" ] || fail "a NUL in a name gave $rc, '$err'"
# UTF-16, with and without its byte-order mark, either byte order.
for form in UTF-16 UTF-16LE UTF-16BE; do
  fresh
  printf '# R.O.V. OS session recorded\nwait 5\nshot u.png\n' | iconv -f UTF-8 -t "$form" >s.txt
  run "$replay" s.txt
  [ $rc -eq 121 ] && [ "$err" = $'s.txt:1: the script is UTF-16; save it as UTF-8\n' ] && [ -z "$(made_here)" ] ||
    fail "a script in $form gave $rc, '$err'"
done
# One shot beyond what a run takes, and a wait beyond ten years in all.
fresh
for i in $(seq 10000); do echo "shot p$i.png"; done >s.txt
run "$replay" s.txt
[ $rc -eq 121 ] && [ "$err" = $'s.txt:10000: more than 9999 shots in one run\n' ] && [ -z "$(made_here)" ] ||
  fail "10000 shots gave $rc, '$err'"
fresh
yes 'wait 2147483647' | head -n "$ten_years" >s.txt
run "$replay" s.txt
[ $rc -eq 121 ] && [ "$err" = "s.txt:$ten_years: expected waits of at most ten years in all"$'\n' ] ||
  fail "waits beyond ten years gave $rc, '$err'"
# Names near a device's are plain names.
fresh
printf 'wait 5\nshot console.png\nshot com10.png\nshot nul1.png\n' >s.txt
run "$replay" s.txt
[ $rc -eq 0 ] && [ "$(made_here)" = 'com10.png console.png nul1.png ' ] || fail "names near a device's gave $rc, '$err'"
echo "ok: every hostile line is refused with its line before the shell starts"

# A script that grows once it is checked: its late lines never run, and the
# run ends where it finds the change, with 121. The run is held still while
# the lines are added, so that it cannot have ended before.
fresh
yes $'move 1 1\nwait 1\nmove 300 200\nwait 1' | head -n 400000 >s.txt
(exec "$replay" s.txt >"$tmp/out" 2>"$tmp/err" </dev/null) &
pid=$!
for _ in $(seq 6000); do
  grep -qF "$start_message" "$tmp/out" && break
  sleep 0.01
done
grep -qF "$start_message" "$tmp/out" || fail "the growing script's run never started"
kill -STOP "$pid"
printf 'shot ../escape.png\nprobe x\nshot %s/outside/abs.png\n' "$tmp" >>s.txt
kill -CONT "$pid"
wait "$pid"
rc=$? err=$(cat "$tmp/err")
[ $rc -eq 121 ] && [[ $err =~ ^s\.txt:[0-9]+:\ the\ script\ changed\ while\ it\ ran\;\ the\ run\ ended\ there$ ]] ||
  fail "a script that grew as it ran gave $rc, '$err'"
[ ! -e "$tmp/escape.png" ] && [ -z "$(ls -A "$tmp/outside")" ] && [ -z "$(made_here)" ] ||
  fail "a script that grew as it ran wrote a picture"
echo "ok: lines added to a script as it runs are never run"

# A script's name with an escape is shown quoted, never as it is.
fresh
printf 'move 1\n' >$'s\x1b[2J.txt'
run "$replay" $'s\x1b[2J.txt'
[ $rc -eq 121 ] && [ "$err" = $'"s\\x1b[2J.txt":1: expected move X Y\n' ] || fail "the script's name was shown as '$err'"
echo "ok: names with control characters are shown quoted"

# What Notepad saves: a byte-order mark and CRLF, and the recorder's names.
fresh
printf '\xef\xbb\xbfwait 5\r\nshot rovos-0001-replay.png\r\n' >s.txt
run "$replay" s.txt
[ $rc -eq 0 ] && [ "$(made_here)" = 'rovos-0001-replay.png ' ] || fail "a script with a byte-order mark gave $rc, '$err'"
echo "ok: a byte-order mark and CRLF are read"

# --- Pictures: a link of the name is replaced, never followed; a regular
# file replaced; a pipe or a folder of the name stays, and the run says why.
for scratch in '' --scratch; do
  fresh
  echo 'keep me' >"$tmp/outside/target"
  ln -s "$tmp/outside/target" link.png
  echo 'old' >old.png
  printf 'wait 5\nshot link.png\nshot old.png\n' >s.txt
  run "$replay" s.txt $scratch
  [ $rc -eq 0 ] || fail "shots over a link and a file $scratch gave $rc, '$err'"
  [ "$(cat "$tmp/outside/target")" = 'keep me' ] || fail "the link's target was written $scratch"
  [ ! -L link.png ] && [ "$(head -c 4 link.png | tail -c 3)" = PNG ] || fail "the link was not replaced by a picture $scratch"
  [ "$(head -c 4 old.png | tail -c 3)" = PNG ] || fail "the file was not replaced by a picture $scratch"
  [ "$(made_here)" = 'link.png old.png ' ] || fail "the run left '$(made_here)' $scratch"
done
fresh
mkfifo pipe.png
mkdir folder.png
printf 'wait 5\nshot pipe.png\nshot folder.png\n' >s.txt
run "$replay" s.txt
[ $rc -eq 122 ] && [ "$err" = $'s.txt:2: cannot write pipe.png: it is a pipe, a socket or a device, not a file\ns.txt:3: cannot write folder.png: Is a directory\n' ] ||
  fail "shots over a pipe and a folder gave $rc, '$err'"
[ -p pipe.png ] && [ -d folder.png ] || fail "the pipe or the folder was replaced"
echo "ok: a picture replaces only a file or a link of its name, never what a link names"

# --- The movie: any path, but never through a link, a pipe or a folder.
fresh
echo 'keep me' >"$tmp/outside/target"
ln -s "$tmp/outside/target" link.gif
mkfifo pipe.gif waited.gif
mkdir folder.gif
cat waited.gif >/dev/null &
reader=$!
for c in 'link.gif|it is a symbolic link' 'pipe.gif|it is a pipe, a socket or a device, not a file' \
         'waited.gif|it is a pipe, a socket or a device, not a file' 'folder.gif|Is a directory'; do
  printf 'wait 5\n' >s.txt
  run "$replay" s.txt --gif "${c%%|*}"
  [ $rc -eq 121 ] && [ "$err" = "rovos-replay: ${c%%|*}: cannot create the file: ${c#*|}"$'\n' ] ||
    fail "--gif ${c%%|*} gave $rc, '$err'"
done
kill "$reader" 2>/dev/null
wait "$reader" 2>/dev/null
[ "$(cat "$tmp/outside/target")" = 'keep me' ] || fail "the movie went through the link"
run "$replay" s.txt --gif /dev/null
[ $rc -eq 0 ] || fail "--gif /dev/null gave $rc, '$err'"
echo "ok: the movie is never written through a link, a pipe or a folder"
# A movie that cannot begin (no byte may be written: ulimit -f 0, its
# signal ignored, as a full disk refuses) leaves no file, and an old movie
# of that name as it was; one that begins replaces it whole.
fresh
printf 'wait 5\n' >s.txt
run "$replay" s.txt --gif old.gif
cp old.gif "$tmp/outside/old.gif"
for name in old.gif new.gif; do
  # Its stderr through a pipe, which the limit leaves alone.
  err=$( (trap '' XFSZ; ulimit -f 0; exec "$replay" s.txt --gif "$name") 2>&1 >/dev/null </dev/null)
  rc=$?
  [ $rc -eq 121 ] && [ "$err" = "rovos-replay: $name: cannot write the file: File too large" ] ||
    fail "--gif $name that cannot begin gave $rc, '$err'"
  [ "$(made_here)" = 'old.gif ' ] && cmp -s old.gif "$tmp/outside/old.gif" ||
    fail "--gif $name that cannot begin left '$(made_here)', or changed old.gif"
done
printf 'wait 5\nmove 300 200\nwait 5\n' >s.txt
run "$replay" s.txt --gif old.gif
[ $rc -eq 0 ] && [ "$(made_here)" = 'old.gif ' ] && ! cmp -s old.gif "$tmp/outside/old.gif" ||
  fail "a movie over old.gif gave $rc, '$err', left '$(made_here)'"
echo "ok: a movie that cannot begin leaves nothing, and an old one as it was"

# --- No output over a file the run reads or keeps, nor over another
# output: refused before anything runs, with one line naming the file, and
# every file as it was. Two shots of one name stay allowed.
settings='config.cfg holds the shell'\''s settings'
the_font='LITT.CHR is the shell'\''s font'
cases=(
  # --gif FILE|script|option|what stderr says
  'config.cfg|s.txt||config.cfg: '"$settings"'; a movie never replaces it'
  'CONFIG.CFG|s.txt||CONFIG.CFG: '"$settings"'; a movie never replaces it'
  'config.cfg|s.txt|--scratch|config.cfg: '"$settings"'; a movie never replaces it'
  'hard.gif|s.txt||hard.gif: '"$settings"'; a movie never replaces it'
  'LITT.CHR|s.txt||LITT.CHR: '"$the_font"'; a movie never replaces it'
  'litt.chr|s.txt|--scratch|litt.chr: '"$the_font"'; a movie never replaces it'
  'font.gif|s.txt||font.gif: '"$the_font"'; a movie never replaces it'
  's.txt|s.txt||s.txt: it is the script that runs; a movie never replaces it'
  's.txt|linked.txt||s.txt: it is the script that runs; a movie never replaces it'
  'script.gif|s.txt||script.gif: it is the script that runs; a movie never replaces it'
)
for c in "${cases[@]}"; do
  IFS='|' read -r gif script option message <<<"$c"
  fresh
  printf 'wait 5\nshot s.png\n' >s.txt
  ln config.cfg hard.gif
  ln LITT.CHR font.gif
  ln s.txt script.gif
  ln -s s.txt linked.txt
  run "$replay" "$script" --gif "$gif" $option
  [ $rc -eq 121 ] && [ "$err" = "rovos-replay: $message"$'\n' ] && [ -z "$out" ] ||
    fail "--gif $gif $option over $script gave $rc, '$err'"
  [ "$(cat config.cfg)" = $'3\r' ] && cmp -s LITT.CHR "$font" && [ "$(cat s.txt)" = $'wait 5\nshot s.png' ] &&
    [ "$(made_here)" = 'font.gif hard.gif linked.txt script.gif ' ] ||
    fail "--gif $gif $option over $script changed a file, or made '$(made_here)'"
done
# A shot over the movie, a file the shell reads or the script; then two
# shots of one name beside the movie.
cases=(
  # script's name|shot|option|what stderr says
  's.txt|x.png||s.txt:2: x.png: the run writes a movie there; a picture never replaces it'
  's.txt|x.png|--scratch|s.txt:2: x.png: the run writes a movie there; a picture never replaces it'
  's.txt|hard.png||s.txt:2: hard.png: '"$settings"'; a picture never replaces it'
  's.txt|font.png|--scratch|s.txt:2: font.png: '"$the_font"'; a picture never replaces it'
  's.png|s.png||s.png:2: s.png: it is the script that runs; a picture never replaces it'
)
for gif in x.png ./x.png "$tmp/run/x.png"; do
  for c in "${cases[@]}"; do
    IFS='|' read -r script shot option message <<<"$c"
    fresh
    printf 'wait 5\nshot %s\n' "$shot" >"$script"
    ln config.cfg hard.png
    ln LITT.CHR font.png
    run "$replay" "$script" --gif "$gif" $option
    [ $rc -eq 121 ] && [ "$err" = "$message"$'\n' ] && [ -z "$out" ] ||
      fail "shot $shot with --gif $gif $option gave $rc, '$err'"
    [ "$(cat config.cfg)" = $'3\r' ] && cmp -s LITT.CHR "$font" && [ ! -e x.png ] ||
      fail "shot $shot with --gif $gif $option changed a file"
  done
done
fresh
printf 'wait 5\nshot a.png\nwait 5\nshot a.png\n' >s.txt
run "$replay" s.txt --gif m.gif
[ $rc -eq 0 ] && [ "$(made_here)" = 'a.png m.gif ' ] && [ "$(head -c 3 m.gif)" = GIF ] ||
  fail "two shots of one name beside the movie gave $rc, '$err', '$(made_here)'"
echo "ok: no movie or picture is written over config.cfg, the font, the script or each other"

# --- config.cfg and LITT.CHR that could keep a run waiting or make it read
# without end: the shell's own answer in place, the same under --scratch.
exit_in_place() {
  run "$replay" s.txt
  in_place=$rc
}
fresh
printf 'wait 5\n' >s.txt
rm config.cfg
mkfifo config.cfg
run "$replay" s.txt --scratch
[ $rc -eq 121 ] && [ "$err" = $'rovos-replay: config.cfg: it is a pipe, a socket or a device, not a file\n' ] ||
  fail "--scratch with a pipe as config.cfg gave $rc, '$err'"
printf 'config "3\\r\\n"\nwait 5\n' >s.txt
run "$replay" s.txt
[ $rc -ne 124 ] && [ "$out" = "${start_message}Runtime error 005 at 0010:0006."$'\n' ] ||
  fail "a config line with a pipe as config.cfg gave $rc, '$out', '$err'"
for make in 'truncate -s 1T config.cfg' 'ln -s /dev/zero config.cfg'; do
  fresh
  rm config.cfg
  $make
  printf 'wait 5\n' >s.txt
  exit_in_place
  run "$replay" s.txt --scratch
  [ $rc -eq "$in_place" ] && [ $rc -ne 124 ] || fail "--scratch with $make gave $rc, in place $in_place: '$err'"
  printf 'config "3\\r\\n"\nwait 5\n' >s.txt
  run "$replay" s.txt
  [ $rc -eq "$in_place" ] || fail "a config line with $make gave $rc, '$err'"
done
# A font far too large, and one that is a pipe: the shell's 8x8 texts, the
# same picture under --scratch, and no copy beyond the font's own size.
for make in 'truncate -s 5G LITT.CHR' 'mkfifo LITT.CHR'; do
  fresh
  rm LITT.CHR
  $make
  printf 'wait 5\nshot here.png\n' >s.txt
  run "$replay" s.txt
  mv here.png in-place.png
  limits_before=("${limits[@]}")
  limits+=(prlimit --fsize=$((16 * 1024 * 1024)))
  run "$replay" s.txt --scratch
  limits=("${limits_before[@]}")
  [ $rc -eq 0 ] && cmp -s here.png in-place.png || fail "--scratch with $make gave $rc, '$err', or another picture"
done
echo "ok: no config.cfg or LITT.CHR makes a run wait or read more than the shell reads"

# --- Started without a standard descriptor, no file the programs open takes
# its place: the script is never read as config.cfg through /dev/stdin, no
# recording goes out as stdout.
fresh
rm config.cfg
ln -s /dev/stdin config.cfg
printf 'wait 5\nshot here.png\n' >s.txt
"${limits[@]}" "$replay" s.txt >"$tmp/out" 2>"$tmp/err" <&-
rc=$?
[ $rc -eq 0 ] && [ "$(made_here)" = 'here.png ' ] || fail "a run without stdin gave $rc, '$(cat "$tmp/err")'"
"${limits[@]}" env -u DISPLAY -u WAYLAND_DISPLAY "$rovos" --record rec.txt >&- 2>"$tmp/err" </dev/null
rc=$?
[ $rc -eq 1 ] && head -n 1 rec.txt | grep -q '^# R.O.V. OS session recorded' && ! grep -q "$start_message" rec.txt ||
  fail "rovos without stdout gave $rc, '$(cat "$tmp/err")', and wrote its console into the recording"
echo "ok: a program started without stdin or stdout opens them onto /dev/null"

# --- --record never destroys and never waits.
fresh
echo 'my notes' >mine.txt
echo 'keep me' >"$tmp/outside/target"
ln -s "$tmp/outside/target" link.txt
mkfifo pipe.txt
cases=(
  'config.cfg|config.cfg holds the shell'\''s settings; a recording never replaces it'
  'CONFIG.CFG|config.cfg holds the shell'\''s settings; a recording never replaces it'
  'mine.txt|the file exists; --force writes over it'
  'link.txt|it is a symbolic link'
  'pipe.txt|it is a pipe, a socket or a device, not a file'
  $'new\nwait 1.txt|a name with a control character (a line end, a tab, an escape) is not taken'
)
for c in "${cases[@]}"; do
  run env -u DISPLAY -u WAYLAND_DISPLAY "$rovos" --record "${c%%|*}"
  shown=${c%%|*}
  [ "$shown" = $'new\nwait 1.txt' ] && shown='"new\nwait\x201.txt"'
  [ $rc -eq 64 ] && [ "$err" = "rovos: cannot record to $shown: ${c#*|}"$'\n' ] ||
    fail "--record ${c%%|*} gave $rc, '$err'"
done
# The shell's files by any name, even with --force.
ln config.cfg hard.txt
ln LITT.CHR font.txt
for c in "LITT.CHR|$the_font" "litt.chr|$the_font" "font.txt|$the_font" "hard.txt|$settings"; do
  run env -u DISPLAY -u WAYLAND_DISPLAY "$rovos" --record "${c%%|*}" --force
  [ $rc -eq 64 ] && [ "$err" = "rovos: cannot record to ${c%%|*}: ${c#*|}; a recording never replaces it"$'\n' ] ||
    fail "--record ${c%%|*} --force gave $rc, '$err'"
done
[ "$(cat config.cfg)" = $'3\r' ] && [ "$(cat mine.txt)" = 'my notes' ] && [ "$(cat "$tmp/outside/target")" = 'keep me' ] &&
  cmp -s LITT.CHR "$font" || fail "a refused recording changed a file"
run env -u DISPLAY -u WAYLAND_DISPLAY "$rovos" --record mine.txt --force
[ $rc -eq 1 ] && head -n 1 mine.txt | grep -q '^# R.O.V. OS session recorded' || fail "--force did not write over mine.txt: $rc, '$err'"
# config.cfg a pipe: the recording starts at once, and says so in its head.
rm config.cfg
mkfifo config.cfg
run env -u DISPLAY -u WAYLAND_DISPLAY "$rovos" --record fresh.txt
grep -q '^# config.cfg cannot be read' fresh.txt || fail "--record with a pipe as config.cfg gave $rc, '$err'"
echo "ok: --record refuses config.cfg, an existing file, a link, a pipe and control characters"

# --- Ctrl+F5 into a pictures folder of a hostile name, in a private X
# server: the name is never cut, and shown quoted.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  start_xvfb 640x480
  # Starts rovos --home with that pictures folder, presses Ctrl+F5 COUNT
  # times, waiting for each answer on stderr, and ends it; $err.
  save_pictures() {
    local pictures=$1 count=$2 i
    rm -rf "$tmp/home"
    mkdir "$tmp/home"
    rovos_env=("HOME=$tmp/home" "XDG_DATA_HOME=$tmp/home/data" "XDG_CONFIG_HOME=$tmp/home/config"
      "XDG_PICTURES_DIR=$pictures")
    start_rovos --home
    found_window() { wid=$(rovos_window); [ -n "$wid" ]; }
    await found_window || fail "no window of rovos --home"
    for i in $(seq "$count"); do
      answered() { [ "$(grep -c 'rovos: ' "$tmp/err")" -ge "$i" ]; }
      xdotool windowfocus "$wid" 2>/dev/null
      xdotool key ctrl+F5
      await answered || fail "Ctrl+F5 number $i got no answer on stderr"
    done
    kill -TERM "$rovos_pid"
    wait "$rovos_pid"
    rovos_pid=''
    err=$(cat "$tmp/err")
  }
  fresh
  # A folder whose path leaves no room for the picture's name in 4096 bytes.
  long=$tmp/long
  while [ ${#long} -lt 3885 ]; do long=$long/$(printf 'd%.0s' {1..99}); done
  long=$long/$(printf 'e%.0s' $(seq $((4085 - ${#long} - 1))))
  mkdir -p "$long"
  save_pictures "$long" 2
  [ -z "$(ls -A "$long")" ] && [ "$err" = "rovos: cannot save $long/rovos-0001.png: File name too long"$'\n'"rovos: cannot save $long/rovos-0001.png: File name too long" ] ||
    fail "Ctrl+F5 into a folder of ${#long} bytes made '$(ls -A "$long")' and said '${err:0:200}...'"
  echo 'unrelated' >"$tmp/outside/file"
  save_pictures "$tmp/outside/file/a"$'\n\e[31mRED' 1
  [ "$err" = "rovos: cannot save \"$tmp/outside/file/a\\n\\x1b[31mRED/rovos-0001.png\": Not a directory" ] ||
    fail "a pictures folder with control characters was shown as '$(printf '%s' "$err" | cat -v)'"
  echo "ok: Ctrl+F5 never cuts a picture's name, and quotes one with control characters"
else
  echo "skipped: Ctrl+F5 into hostile pictures folders, without Xvfb and xdotool"
fi

# --- A signal ends rovos-replay with 128 and its number, the scratch folder gone.
for signal in INT TERM; do
  fresh
  mkdir -p "$tmp/scratch"
  yes $'move 1 1\nwait 1\nmove 300 200\nwait 1' | head -n 400000 >s.txt
  TMPDIR="$tmp/scratch" timeout 120 "$replay" s.txt --scratch >/dev/null 2>"$tmp/err" &
  pid=$!
  for _ in $(seq 6000); do
    [ -n "$(ls -A "$tmp/scratch")" ] && break
    sleep 0.01
  done
  [ -n "$(ls -A "$tmp/scratch")" ] || fail "no scratch folder was made"
  kill -s "$signal" "$pid"
  wait "$pid"
  rc=$?
  expected=$([ $signal = INT ] && echo 130 || echo 143)
  [ $rc -eq "$expected" ] || fail "SIG$signal ended the run with $rc, not $expected"
  [ -z "$(ls -A "$tmp/scratch")" ] || fail "SIG$signal left $(ls -A "$tmp/scratch")"
done
echo "ok: SIGINT and SIGTERM remove the scratch folder and end with 130 and 143"

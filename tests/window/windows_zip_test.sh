#!/usr/bin/env bash
# The zip under Wine, as a Windows user meets it: unzipped, it is a folder
# the shell runs in (a config.cfg of the cyan desktop, the font), with a
# README for whoever unzipped it and rovos.com, the console's rovos, beside
# rovos.exe. In cmd, rovos answers before the prompt with its exit code. A
# double-click on rovos.exe (ShellExecute from a program without a console,
# as Explorer's) shows the desktop, and closing the window shows nothing
# more; double-clicked where no config.cfg is, a message box tells why,
# and the program ends once it is answered. The box's text also goes to the
# debugger's output, which Wine's seh channel shows.
#
#   windows_zip_test.sh WINDOWS-BUILD VERSION
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

[ $# -eq 2 ] || { echo "usage: $0 WINDOWS-BUILD VERSION" >&2; exit 2; }
build=$(readlink -f "$1")
version=$2
require_tools Xvfb xdotool import od unzip python3
font=$build/LITT.CHR
open_session 3
wine() { "$build/wine-run" "$@"; }
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

step='the unzipped folder'
mkdir "$tmp/unzipped"
(cd "$tmp/unzipped" && unzip -q "$build/rovos-$version-win64.zip") || fail "the zip cannot be unzipped"
folder=$tmp/unzipped/rovos-$version-win64
for file in rovos.exe rovos.com rovos-replay.exe LITT.CHR config.cfg README.txt LICENSE.txt examples/tour.txt; do
  [ -s "$folder/$file" ] || fail "no $file in the zip's folder"
done
[ "$(od -An -tx1 "$folder/config.cfg" | tr -d ' \n')" = 330d0a ] || fail "config.cfg holds no cyan 3"
echo "ok: $step holds the programs, the font and a cyan config.cfg"

step="the zip's README"
readme=$folder/README.txt
[ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] || fail "README.txt has lines without Windows' line end"
for said in 'double-click rovos.exe' 'config.cfg' 'rovos --home' '%LOCALAPPDATA%\rovos' 'setup.exe' 'Pictures'; do
  grep -qF -- "$said" "$readme" || fail "README.txt does not say '$said'"
done
if grep -nE 'apt|make |\.png\)|\]\(' "$readme" >"$tmp/found"; then
  fail "README.txt has a build step or a link: $(cat "$tmp/found")"
fi
echo "ok: $step is one for the unzipped folder"

# The PE header's subsystem: 2 for the window system, 3 for the console.
subsystem() {
  local pe
  pe=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -tu2 -j $((pe + 92)) -N 2 "$1" | tr -d ' '
}
step='rovos in cmd'
[ "$(subsystem "$folder/rovos.com")" = 3 ] || fail "rovos.com is no console program"
[ "$(subsystem "$folder/rovos.exe")" = 2 ] || fail "rovos.exe is no program of the window system"
[ "$(subsystem "$folder/rovos-replay.exe")" = 3 ] || fail "rovos-replay.exe is no console program"
for case in "--version:0:out:rovos $version (R.O.V. OS BETA1)" "--help:0:out:Usage: rovos [--home]" \
  "--bogus:64:err:rovos: unknown option '--bogus'; see rovos --help"; do
  args=${case%%:*} rest=${case#*:}
  code=${rest%%:*} rest=${rest#*:}
  stream=${rest%%:*} first=${rest#*:}
  (cd "$folder" && wine cmd /c "rovos $args") >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
  [ $rc -eq "$code" ] || fail "rovos $args in cmd exits $rc, not $code"
  line=$(head -n 1 "$tmp/$stream" | tr -d '\r')
  [[ "$line" == "$first"* ]] ||
    fail "rovos $args in cmd says '$(head -n 1 "$tmp/$stream")' on std$stream"
  echo "ok: rovos $args in cmd: exit code $code, its text first"
done
rm -f "$tmp/out" "$tmp/err"

start_xvfb 1024x768
# What a double-click does: ShellExecute, from a program without a console,
# in the folder of the program.
double_click() {
  (cd "$(dirname "$1")" && exec "$build/wine-run" rundll32.exe shell32.dll,ShellExec_RunDLL "$(windows_path "$1")") \
    </dev/null >>"$tmp/out" 2>>"$tmp/err"
}

step='a double-click on rovos.exe'
park_pointer
double_click "$folder/rovos.exe" || fail "rundll32 exited with $?"
window_up() { wid=$(rovos_window --onlyvisible); [ -n "$wid" ]; }
await window_up || fail "no window came up"
rovos_pid=$(xdotool getwindowpid "$wid") || fail "the window names no process"
await shows 100 100 00AAAA 300 470 AAAAAA || fail "no cyan desktop; last seen: ${seen:-no window}"
echo "ok: $step shows the cyan desktop"
step='the window closed'
python3 "$(dirname "$0")/close_window.py" "$wid" || fail "could not ask the window to close"
await gone || fail "rovos did not end"
rovos_pid=''
echo "ok: $step, with no message box after it"

step='a double-click where no config.cfg is'
mkdir "$tmp/desktop"
cp "$build/rovos.exe" "$tmp/desktop/"
box_up() { box=$(xdotool search --onlyvisible --name '^R.O.V. OS$' 2>/dev/null | head -n 1); [ -n "$box" ]; }
WINEDEBUG=warn+seh double_click "$tmp/desktop/rovos.exe" || fail "rundll32 exited with $?"
await box_up || fail "no message box came up"
rovos_pid=$(xdotool getwindowpid "$box") || fail "the message box names no process"
for said in 'Runtime error 002' "rovos: no config.cfg in $(windows_path "$tmp/desktop" | sed 's/\\/\\\\/g')" 'rovos --home runs in a folder of your own'; do
  grep -a 'OutputDebugString' "$tmp/err" | grep -qF -- "$said" || fail "the message box does not say '$said'"
done
echo "ok: $step: a message box names the run-time error and --home"
step='the message box answered'
xdotool windowfocus "$box" 2>/dev/null
xdotool key --window "$box" Return
await gone || fail "rovos did not end after its message box"
rovos_pid=''
echo "ok: $step, and rovos ended"

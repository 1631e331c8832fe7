#!/usr/bin/env bash
# The installer under Wine, as a Windows user meets it: run silently (/S)
# into the build's Wine prefix with no administrator rights, it puts the
# programs, the font, the README, the licence and the examples into the
# user's own programs folder, a Start-menu shortcut that runs rovos --home
# with the logo as its icon, and an uninstaller that Windows' list of
# programs knows. Started from the shortcut, rovos makes its folder in the
# user's local application data, shows the cyan desktop and saves Ctrl+F5's
# picture in the user's Pictures. While the shell runs the uninstaller
# asks to close it and removes nothing; once it is shut down, the
# uninstaller takes away all that was installed and leaves what the user
# made.
#
#   windows_installer_test.sh WINDOWS-BUILD VERSION
set -u
# shellcheck source=tests/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

[ $# -eq 2 ] || { echo "usage: $0 WINDOWS-BUILD VERSION" >&2; exit 2; }
build=$(readlink -f "$1")
version=$2
require_tools Xvfb xdotool import od strings
font=$build/LITT.CHR
open_session 3
wine() { "$build/wine-run" "$@"; }
user_folder=$build/wine-prefix/drive_c/users/$(id -un)
installed=$user_folder/AppData/Local/Programs/rovos
shortcut="$user_folder/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/R.O.V. OS.lnk"
home=$user_folder/AppData/Local/rovos
pictures=$user_folder/Pictures
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\rovos'
# What an earlier run left in the prefix.
rm -rf "$home" "$pictures"/rovos-*.png

# The display comes first: the Windows shell that opens the shortcut later
# starts with the installer, on the display it finds.
start_xvfb 1024x768
step='the silent install'
wine "$build/rovos-$version-setup.exe" /S || fail "the installer exited with $?"
for file in rovos.exe rovos.com rovos-replay.exe LITT.CHR README.txt LICENSE.txt examples/tour.txt uninstall.exe; do
  [ -s "$installed/$file" ] || fail "no $file in the user's programs folder"
done
cmp -s "$installed/rovos.exe" "$build/rovos.exe" || fail "the installed rovos.exe is not the build's"
echo "ok: $step into the user's programs folder"

step='the shortcut'
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
strings -el "$shortcut" >"$tmp/shortcut"
grep -qx -- '--home' "$tmp/shortcut" || fail "the shortcut does not run rovos --home: $(tr '\n' ' ' <"$tmp/shortcut")"
[ "$(grep -c 'Programs\\rovos\\rovos.exe$' "$tmp/shortcut")" -ge 1 ] ||
  fail "the shortcut names no installed rovos.exe for its program and icon"
echo "ok: $step runs rovos --home with the program's icon"

step='the uninstaller listed'
wine reg query "$uninstall_key" /v UninstallString >"$tmp/reg" 2>&1 || fail "no $uninstall_key: $(cat "$tmp/reg")"
grep -q 'uninstall.exe' "$tmp/reg" || fail "the uninstall entry names no uninstall.exe"
echo "ok: $step for the user alone"

# --- rovos as the shortcut starts it.
park_pointer
# Windows' own start goes through the shortcut and does not wait for what
# it started: the program is the process of the window that comes up.
step='started from the shortcut'
(cd "$tmp/run" && wine start /unix "$shortcut") </dev/null >"$tmp/out" 2>"$tmp/err" || fail "start exited with $?"
window_up() { wid=$(rovos_window --onlyvisible); [ -n "$wid" ]; }
await window_up || fail "no window came up"
rovos_pid=$(xdotool getwindowpid "$wid") || fail "the window names no process"
echo "ok: $step"
step='the cyan desktop'
await shows 100 100 00AAAA 300 470 AAAAAA || fail "no cyan desktop; last seen: ${seen:-no window}"
echo "ok: $step"
step="the user's own folder"
[ "$(od -An -tx1 "$home/config.cfg" | tr -d ' \n')" = 330d0a ] || fail "no config.cfg of 3 in $home"
cmp -s "$home/LITT.CHR" "$installed/LITT.CHR" || fail "no copy of the font in $home"
echo "ok: $step in the local application data"
step='Ctrl+F5 into Pictures'
xdotool windowfocus "$wid" 2>/dev/null
xdotool key ctrl+F5
saved() { [ -s "$pictures/rovos-0001.png" ]; }
await saved || fail "no rovos-0001.png in the user's Pictures"
echo "ok: $step"
# --- The uninstaller while the shell runs takes nothing away. As a user
# starts it from the list of programs it asks to close the shell; answered
# with Cancel, it ends with nothing removed. Silent (/S), it ends with 2:
# run as NSIS lets a caller wait for it (_?=), in the folder itself.
step='the uninstaller while the shell runs'
all_there() {
  local file
  for file in rovos.exe rovos.com rovos-replay.exe LITT.CHR README.txt examples/tour.txt uninstall.exe; do
    [ -s "$installed/$file" ] || { echo "$file"; return 1; }
  done
  [ -f "$shortcut" ] || { echo 'the shortcut'; return 1; }
  wine reg query "$uninstall_key" >/dev/null 2>&1 || { echo 'the uninstall entry'; return 1; }
}
wine "$installed/uninstall.exe" || fail "the uninstaller exited with $?"
asked() { box=$(xdotool search --onlyvisible --name 'R.O.V. OS.*Uninstall' 2>/dev/null | head -n 1); [ -n "$box" ]; }
await asked || fail "the uninstaller did not ask to close the shell"
taken=$(all_there) || fail "the uninstaller took $taken before the user answered"
xdotool windowfocus "$box" 2>/dev/null
xdotool key --window "$box" Escape
no_box() { ! xdotool search --onlyvisible --name 'R.O.V. OS.*Uninstall' >/dev/null 2>&1; }
await no_box || fail "the uninstaller's question stayed after Cancel"
taken=$(all_there) || fail "the uninstaller took $taken after Cancel"
echo "ok: $step asks to close it, and Cancel removes nothing"
windows_installed='C:\users\'"$(id -un)"'\AppData\Local\Programs\rovos'
wine "$installed/uninstall.exe" /S "_?=$windows_installed"
rc=$?
[ $rc -eq 2 ] || fail "the silent uninstaller ended with $rc while the shell ran, not 2"
taken=$(all_there) || fail "the silent uninstaller took $taken while the shell ran"
rovos_alive 'rovos ended under the uninstaller'
echo "ok: $step silently ends with 2, nothing removed"

# Shut down from the start menu, as a user does.
click_at() {
  local x=$1 y=$2
  shift 2
  xdotool mousemove --window "$wid" "$x" "$y" mousedown 1
  await shows "$@" || { xdotool mouseup 1; fail "the press did not show; last seen: ${seen:-no window}"; }
  xdotool mouseup 1
}
step='the shut-down from the start menu'
click_at 20 470 4 463 000000
await shows 4 344 FFFFFF 60 369 000000 || fail "the start menu did not open; last seen: $seen"
xdotool mousemove --window "$wid" 60 445
await shows 6 439 FFFFFF 110 450 555555 || fail "the shut-down entry was not highlighted; last seen: $seen"
click_at 60 445 6 439 000000
await gone || fail "rovos did not end"
rovos_pid=''
echo "ok: $step"

step='the silent uninstall'
wine "$installed/uninstall.exe" /S || fail "the uninstaller exited with $?"
removed() { [ ! -e "$installed" ] && [ ! -e "$shortcut" ]; }
await removed || fail "the uninstaller left $(ls -A "$installed" "$shortcut" 2>&1 | tr '\n' ' ')"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is still there"
[ -s "$home/config.cfg" ] && [ -s "$pictures/rovos-0001.png" ] || fail "the uninstaller took what the user made"
echo "ok: $step leaves config.cfg and the pictures"

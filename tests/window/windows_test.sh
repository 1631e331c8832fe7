#!/usr/bin/env bash
# The Windows build under Wine, as a Windows user meets it: the file
# layer's rules in their Windows form (windows_files_test.cpp); every example
# script gives the Linux pictures (windows_examples_test.sh); the command
# line answers as the Linux program's does, a bad option with 64; the real
# rovos.exe window on the journey of journey_test.sh, with real X input,
# and a --scale that does not fit clamped with one line (windows_scale_test.sh);
# rovos --play from the console, its seeks, take-over and ends as on Linux
# (windows_play_test.sh);
# and the installer run silently, started from its shortcut, and removed
# again (windows_installer_test.sh); the zip unzipped, double-clicked and
# in cmd (windows_zip_test.sh). One Wine prefix, the build's, and one
# wineserver serve the whole run; Wine's menu builder is off, and the test
# looks that nothing was written into the home folder.
#
#   windows_test.sh ROVOS VERSION EXAMPLES-DIR COMPARE DOCS-DIR ACTUAL-DIR
#
# ROVOS is the Linux program, whose answers the Windows one must give. The
# Windows build is the one `make windows` left in $ROVOS_WINDOWS_BUILD;
# exits 77 (skipped) when that is not set or a tool is missing.
set -u
[ $# -eq 6 ] || { echo "usage: $0 ROVOS VERSION EXAMPLES-DIR COMPARE DOCS-DIR ACTUAL-DIR" >&2; exit 2; }
[ -n "${ROVOS_WINDOWS_BUILD:-}" ] || { echo "SKIP: ROVOS_WINDOWS_BUILD names no Windows build (make windows)" >&2; exit 77; }
here=$(dirname "$(readlink -f "$0")")
linux_rovos=$(readlink -f "$1")
version=$2
build=$(readlink -f "$ROVOS_WINDOWS_BUILD")
for tool in Xvfb xdotool xev import od strings unzip python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing" >&2; exit 77; }
done
for file in rovos.exe rovos.com rovos-replay.exe rovos_windows_files_test.exe LITT.CHR wine-run "rovos-$version-setup.exe" "rovos-$version-win64.zip"; do
  [ -e "$build/$file" ] || { echo "FAIL: no $build/$file (make windows)" >&2; exit 1; }
done

work=$(mktemp -d)
# Wine is given a home of its own, which must stay free of menu entries.
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
"$build/wine-run" --server -p
trap '"$build/wine-run" --server -k; rm -rf "$work"' EXIT
started=$SECONDS

status=0
run_part() {
  echo "--- $1"
  shift
  "$@" || status=1
}

files_test() {
  (cd "$work" && "$build/wine-run" "$build/rovos_windows_files_test.exe" --gtest_brief=1) </dev/null
}
run_part "the file layer's rules in their Windows form" files_test
run_part "every example under Wine" bash "$here/windows_examples_test.sh" "$3" "$4" "$5" "$6"

# --- The command line, as the Linux program answers it.
options() {
  local rc linux_rc ok=0 args
  printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$build/wine-run" "$build/rovos.exe" >"$work/rovos"
  chmod +x "$work/rovos"
  for args in --help --version --no-such-option "--scale" "--scale 0"; do
    # shellcheck disable=SC2086 # the options as a user types them
    # Windows' run-time ends its text lines with CR LF.
    (cd "$work" && "$work/rovos" $args) >"$work/crlf-out" 2>"$work/crlf-err" </dev/null
    rc=$?
    tr -d '\r' <"$work/crlf-out" >"$work/out"
    tr -d '\r' <"$work/crlf-err" >"$work/err"
    # shellcheck disable=SC2086
    (cd "$work" && "$linux_rovos" $args) >"$work/linux-out" 2>"$work/linux-err" </dev/null
    linux_rc=$?
    if [ $rc -ne $linux_rc ]; then
      echo "FAIL: rovos.exe $args exits $rc, rovos $linux_rc" >&2; ok=1; continue
    fi
    # The help names the folders of --home as Windows has them.
    if [ "$args" = --help ]; then
      grep -q '%LOCALAPPDATA%\\rovos' "$work/out" || { echo "FAIL: rovos.exe --help names no %LOCALAPPDATA%\\rovos" >&2; ok=1; }
      grep -v -e XDG -e '~/' "$work/linux-out" >"$work/linux-kept"
      grep -v -e LOCALAPPDATA -e 'Ctrl+F5 pictures then' -e '^ *folder$' "$work/out" >"$work/kept"
      cmp -s "$work/kept" "$work/linux-kept" || { echo "FAIL: rovos.exe --help differs beyond --home:" >&2; diff "$work/linux-kept" "$work/kept" >&2; ok=1; }
      echo "ok: rovos.exe --help: exit code $rc, the text of rovos with Windows' folders"
      continue
    fi
    if ! cmp -s "$work/out" "$work/linux-out" || ! cmp -s "$work/err" "$work/linux-err"; then
      echo "FAIL: rovos.exe $args says other than rovos:" >&2
      diff "$work/linux-out" "$work/out" >&2; diff "$work/linux-err" "$work/err" >&2; ok=1; continue
    fi
    echo "ok: rovos.exe $args: exit code $rc and the texts of rovos"
  done
  grep -q '^64$' <(cd "$work" && "$work/rovos" --no-such-option >/dev/null 2>&1; echo $?) ||
    { echo "FAIL: a bad option does not end with 64" >&2; ok=1; }
  return $ok
}
run_part "the command line" options

# --- A stranger's names as Windows opens them: no output over config.cfg,
# the font or the script by a name Windows takes for theirs, and no shot
# outside the folder, on a drive or on a device; each refused before the run.
stranger_names() {
  local dir=$work/names ok=0 c program args shown words code message rc err outside
  local settings="config.cfg holds the shell's settings" the_font="LITT.CHR is the shell's font"
  local name_rule='expected shot NAME.png, a plain file name of this folder (no / or \, no :, no .., no control character)'
  # The folder beside the run's, in Windows' words: \tmp\...\outside on the drive of /.
  outside=$(tr / '\\' <<<"$dir/outside")
  local cases=(
    # program|arguments, between commas|exit code|what stderr says
    "rovos-replay.exe|s.txt,--gif,config.cfg.|121|rovos-replay: config.cfg.: $settings; a movie never replaces it"
    "rovos-replay.exe|s.txt,--gif,config.cfg |121|rovos-replay: config.cfg : $settings; a movie never replaces it"
    "rovos-replay.exe|s.txt,--gif,LITT.CHR.|121|rovos-replay: LITT.CHR.: $the_font; a movie never replaces it"
    "rovos-replay.exe|s.txt,--gif,S.TXT. .|121|rovos-replay: S.TXT. .: it is the script that runs; a movie never replaces it"
    "rovos-replay.exe|shot $outside\\x1.png|121|s.txt:2: $name_rule"
    "rovos-replay.exe|shot Z:$outside\\esc.png|121|s.txt:2: $name_rule"
    "rovos-replay.exe|shot C:x.png|121|s.txt:2: $name_rule"
    "rovos-replay.exe|shot sub\\x.png|121|s.txt:2: $name_rule"
    "rovos-replay.exe|shot CON.png|121|s.txt:2: a shot's name may not be a device's (CON, PRN, AUX, NUL, COM1, LPT1, ...)"
    "rovos.exe|--record,LITT.CHR.|64|rovos: cannot record to LITT.CHR.: $the_font; a recording never replaces it"
    "rovos.exe|--record,config.cfg |64|rovos: cannot record to config.cfg : $settings; a recording never replaces it"
    "rovos.exe|--play,NUL|121|rovos: NUL: --play needs a file it can read again, not a pipe or a device"
    "rovos.exe|--play,s.txt,--record,config.cfg |64|rovos: cannot record to config.cfg : $settings; a recording never replaces it"
  )
  for c in "${cases[@]}"; do
    IFS='|' read -r program args code message <<<"$c"
    rm -rf "$dir" "$build/wine-prefix/drive_c/x.png"
    mkdir -p "$dir/outside" "$dir/sub"
    printf '3\r\n' >"$dir/config.cfg"
    cp "$build/LITT.CHR" "$dir/LITT.CHR"
    printf 'wait 5\n' >"$dir/s.txt"
    # A shot's line goes into the script; the rest are arguments.
    shown=$args
    if [[ $args == shot* ]]; then
      printf '%s\n' "$args" >>"$dir/s.txt"
      args=s.txt
    fi
    IFS=, read -ra words <<<"$args"
    (cd "$dir" && "$build/wine-run" "$build/$program" "${words[@]}") >/dev/null 2>"$work/crlf-err" </dev/null
    rc=$?
    err=$(tr -d '\r' <"$work/crlf-err")
    if [ $rc -ne "$code" ] || [ "$err" != "$message" ]; then
      echo "FAIL: $program $shown gave $rc, '$err'" >&2; ok=1; continue
    fi
    if [ "$(cat "$dir/config.cfg")" != $'3\r' ] || ! cmp -s "$dir/LITT.CHR" "$build/LITT.CHR" ||
       [ -n "$(find "$dir/outside" "$dir/sub" -mindepth 1)" ] || [ -e "$build/wine-prefix/drive_c/x.png" ] ||
       [ "$(cd "$dir" && ls -A | tr '\n' ' ')" != 'LITT.CHR config.cfg outside s.txt sub ' ]; then
      echo "FAIL: $program $shown wrote a file: $(cd "$dir" && ls -AR)" >&2; ok=1; continue
    fi
    echo "ok: $program $shown: refused with $rc"
  done
  return $ok
}
run_part "a stranger's names as Windows opens them" stranger_names

printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$build/wine-run" "$build/rovos.exe" >"$work/rovos"
run_part "the journey in rovos.exe's window" bash "$here/journey_test.sh" "$work/rovos" "$build/LITT.CHR"
run_part "a --scale that does not fit" bash "$here/windows_scale_test.sh" "$work/rovos" "$build/LITT.CHR"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$build/wine-run" "$build/rovos.com" >"$work/rovos-console"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$build/wine-run" "$build/rovos-replay.exe" >"$work/rovos-replay"
chmod +x "$work/rovos-console" "$work/rovos-replay"
run_part "--play in rovos.exe's window" bash "$here/windows_play_test.sh" "$work/rovos-console" \
  "$build/LITT.CHR" "$work/rovos-replay" "$build/wine-prefix"
run_part "the installer" bash "$here/windows_installer_test.sh" "$build" "$version"
run_part "the zip" bash "$here/windows_zip_test.sh" "$build" "$version"

menu_entries=$(find "$HOME" -name '*.desktop' 2>/dev/null)
[ -z "$menu_entries" ] || { echo "FAIL: Wine wrote menu entries into the home folder: $menu_entries" >&2; status=1; }

echo "The Windows part took $((SECONDS - started)) s"
[ $status -eq 0 ] && echo "ok: the Windows build under Wine"
exit $status

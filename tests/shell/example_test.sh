#!/usr/bin/env bash
# One script of examples/ must pass: rovos-replay runs it in a fresh folder
# with the default config.cfg (a cyan desktop) and the small font, every
# expect in it must hold, so the tool exits 0, and every picture it saves
# must equal its reference in docs/pictures/, pixel for pixel. A picture
# that differs is kept as NAME-actual.png in ACTUAL-DIR; `make pictures`
# renews the references when a change to the picture is meant.
#
#   example_test.sh ROVOS-REPLAY LITT.CHR EXAMPLE COMPARE PICTURES-DIR ACTUAL-DIR
set -u

[ $# -eq 6 ] || { echo "usage: $0 ROVOS-REPLAY LITT.CHR EXAMPLE COMPARE PICTURES-DIR ACTUAL-DIR" >&2; exit 2; }
replay=$(readlink -f "$1")
font=$(readlink -f "$2")
example=$(readlink -f "$3")
compare=$(readlink -f "$4")
docs=$(readlink -f "$5")
actual=$6

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '3\r\n' >"$tmp/config.cfg"
cp "$font" "$tmp/LITT.CHR"

(cd "$tmp" && exec "$replay" "$example") >"$tmp/.out" 2>"$tmp/.err"
rc=$?
if [ $rc -ne 0 ]; then
  echo "FAIL: rovos-replay $3 exited with $rc" >&2
  cat "$tmp/.err" >&2
  echo "--- console:" >&2
  cat -v "$tmp/.out" >&2
  echo >&2
  exit 1
fi

status=0
for picture in "$tmp"/*.png; do
  [ -e "$picture" ] || continue
  file=$(basename "$picture")
  name=${file%.png}
  rm -f "$actual/$name-actual.png"
  if [ ! -e "$docs/$file" ]; then
    echo "FAIL: $file has no reference in $docs (make pictures makes it)" >&2
    status=1
  elif ! "$compare" "$docs/$file" "$picture"; then
    mkdir -p "$actual"
    cp "$picture" "$actual/$name-actual.png"
    echo "FAIL: $file is kept as $actual/$name-actual.png" >&2
    status=1
  else
    echo "ok: $file"
  fi
done
[ $status -eq 0 ] && echo "ok: $(basename "$3")"
exit $status

#!/usr/bin/env bash
# One script of examples/ must pass: rovos-replay runs it in a fresh folder
# with the default config.cfg (a cyan desktop) and the small font, and every
# expect in it must hold, so the tool exits 0.
#
#   example_test.sh ROVOS-REPLAY LITT.CHR EXAMPLE
set -u

[ $# -eq 3 ] || { echo "usage: $0 ROVOS-REPLAY LITT.CHR EXAMPLE" >&2; exit 2; }
replay=$(readlink -f "$1")
font=$(readlink -f "$2")
example=$(readlink -f "$3")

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
echo "ok: $(basename "$3")"

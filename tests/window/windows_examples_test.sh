#!/usr/bin/env bash
# rovos-replay.exe under Wine over every script of examples/: each must pass
# as the Linux tool passes it (example_test.sh), with the same pictures to
# the pixel. The Windows build is the one `make windows` left in
# $ROVOS_WINDOWS_BUILD; its Wine prefix and one wineserver serve all the
# scripts. Exits 77 (skipped) when that is not set.
#
#   windows_examples_test.sh EXAMPLES-DIR COMPARE DOCS-DIR ACTUAL-DIR
set -u

[ $# -eq 4 ] || { echo "usage: $0 EXAMPLES-DIR COMPARE DOCS-DIR ACTUAL-DIR" >&2; exit 2; }
[ -n "${ROVOS_WINDOWS_BUILD:-}" ] || { echo "SKIP: ROVOS_WINDOWS_BUILD names no Windows build (make windows)" >&2; exit 77; }
build=$(readlink -f "$ROVOS_WINDOWS_BUILD")
for file in rovos-replay.exe LITT.CHR wine-run; do
  [ -e "$build/$file" ] || { echo "FAIL: no $build/$file (make windows)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# example_test.sh runs one program: this one runs the Windows tool.
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$build/wine-run" "$build/rovos-replay.exe" >"$tmp/rovos-replay"
chmod +x "$tmp/rovos-replay"

status=0 count=0
for example in "$1"/*.txt; do
  count=$((count + 1))
  bash "$(dirname "$0")/../shell/example_test.sh" "$tmp/rovos-replay" "$build/LITT.CHR" "$example" "$2" "$3" "$4/windows" ||
    status=1
done
[ $count -gt 0 ] || { echo "FAIL: no example in $1" >&2; exit 1; }
[ $status -eq 0 ] && echo "ok: $count examples under Wine give the Linux pictures"
exit $status

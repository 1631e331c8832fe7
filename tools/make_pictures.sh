#!/usr/bin/env bash
# Makes the README's pictures: runs every script of examples/ with
# rovos-replay in a fresh folder (config.cfg with a cyan desktop, the small
# font) and copies the PNG files its shot lines wrote into the output folder;
# examples/tour.txt is also recorded as tour.gif.
#
#   make_pictures.sh BUILD-DIR OUTPUT-DIR      (make pictures: build docs/pictures)
set -eu

[ $# -eq 2 ] || { echo "usage: $0 BUILD-DIR OUTPUT-DIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
replay=$(readlink -f "$1/rovos-replay")
font=$(readlink -f "$1/LITT.CHR")
mkdir -p "$2"
out=$(cd "$2" && pwd)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

made=()
for example in "$here"/examples/*.txt; do
  name=$(basename "$example" .txt)
  run="$tmp/$name"
  mkdir "$run"
  printf '3\r\n' >"$run/config.cfg"
  cp "$font" "$run/LITT.CHR"
  options=()
  [ "$name" = tour ] && options=(--gif "$name.gif")
  if ! (cd "$run" && "$replay" "$example" "${options[@]}" >/dev/null); then
    echo "make_pictures: examples/$name.txt failed" >&2
    exit 1
  fi
  for picture in "$run"/*.png "$run"/*.gif; do
    [ -e "$picture" ] || continue
    file=$(basename "$picture")
    for earlier in "${made[@]}"; do
      [ "$earlier" != "$file" ] || { echo "make_pictures: two examples make $file" >&2; exit 1; }
    done
    made+=("$file")
    cp "$picture" "$out/$file"
    echo "$2/$file  (examples/$name.txt)"
  done
done

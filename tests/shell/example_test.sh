#!/usr/bin/env bash
# One script of examples/ must pass: rovos-replay runs it in a fresh folder
# with the default config.cfg (a cyan desktop) and the small font, every
# expect in it must hold, so the tool exits 0, and every picture it saves
# must equal its reference in docs/pictures/, pixel for pixel. A picture
# that differs is kept as NAME-actual.png in ACTUAL-DIR; `make pictures`
# renews the references when a change to the picture is meant.
#
# Given the documents too, the script is then run as a user who chose a
# blue desktop runs it: with --scratch in a folder whose config.cfg holds 1,
# and as every command of the documents that names it, in the folders of a
# clone after `make run` (an installed example's path stands for examples/).
# Each must pass, make the pictures of docs/pictures/ and leave the user's
# config.cfg holding 1.
#
#   example_test.sh ROVOS-REPLAY LITT.CHR EXAMPLE COMPARE PICTURES-DIR ACTUAL-DIR [DOCUMENT...]
set -u

[ $# -ge 6 ] || { echo "usage: $0 ROVOS-REPLAY LITT.CHR EXAMPLE COMPARE PICTURES-DIR ACTUAL-DIR [DOCUMENT...]" >&2; exit 2; }
replay=$(readlink -f "$1")
font=$(readlink -f "$2")
example=$(readlink -f "$3")
compare=$(readlink -f "$4")
docs=$(readlink -f "$5")
actual=$6
shown=$3
shift 6
documents=("$@")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '3\r\n' >"$tmp/config.cfg"
cp "$font" "$tmp/LITT.CHR"

(cd "$tmp" && exec "$replay" "$example") >"$tmp/.out" 2>"$tmp/.err"
rc=$?
if [ $rc -ne 0 ]; then
  echo "FAIL: rovos-replay $shown exited with $rc" >&2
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
[ $status -eq 0 ] && echo "ok: $(basename "$shown")"
[ ${#documents[@]} -gt 0 ] || exit $status

# --- As a user who chose a blue desktop runs it.
name=$(basename "$example" .txt)
examples=$(dirname "$example")
clone=$tmp/clone
mkdir -p "$clone/run" "$clone/build" "$clone/bin"
ln -s "$replay" "$clone/build/rovos-replay"
ln -s "$replay" "$clone/bin/rovos-replay"
ln -s "$examples" "$clone/examples"
cp "$font" "$clone/run/LITT.CHR"

# Runs COMMAND from the clone's top folder, rovos-replay on the PATH; one
# that does not change folder runs in run/, where the user's colour is.
as_user() {
  local what=$1 command=$2 picture file failed=0
  [[ $command == cd\ * ]] || command="cd run && $command"
  printf '1\r\n' >"$clone/run/config.cfg"
  rm -f "$clone/run/"*.png "$clone/run/"*.gif
  (cd "$clone" && PATH="$clone/bin:$PATH" exec bash -c "$command") >"$tmp/.out" 2>"$tmp/.err"
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "FAIL: $what: exited with $rc: $command" >&2
    cat "$tmp/.err" >&2
    status=1
    return
  fi
  if [ "$(od -An -tx1 "$clone/run/config.cfg" | tr -d ' \n')" != 310d0a ]; then
    echo "FAIL: $what: the user's config.cfg of 1 now holds $(od -An -c "$clone/run/config.cfg")" >&2
    failed=1
  fi
  for picture in "$clone/run/"*.png "$clone/run/"*.gif; do
    [ -e "$picture" ] || continue
    file=$(basename "$picture")
    [ -e "$docs/$file" ] || continue
    if [[ $file == *.gif ]]; then
      cmp -s "$docs/$file" "$picture" || { echo "FAIL: $what: $file differs from $docs/$file" >&2; failed=1; }
    elif ! "$compare" "$docs/$file" "$picture"; then
      echo "FAIL: $what: $file differs from $docs/$file" >&2
      failed=1
    fi
  done
  [ $failed -eq 0 ] || { status=1; return; }
  echo "ok: $what: $command"
}

as_user "--scratch on a blue desktop" "rovos-replay --scratch ../examples/$name.txt"

# The commands of the documents that run an example: their code lines and
# their code in backticks.
commands=$(for document in "${documents[@]}"; do
  sed -n 's/^    //p' "$document"
  # shellcheck disable=SC2016 # backticks, not a command
  grep -o '`[^`]*`' "$document" | tr -d '`'
done | grep -E '(^|[ /])rovos-replay .*examples/[^ ]*\.txt')
while IFS= read -r command; do
  [ -n "$command" ] || continue
  named=$(grep -oE 'examples/[^ ]*\.txt' <<<"$command" | head -n 1)
  if [ ! -e "$examples/${named#examples/}" ]; then
    echo "FAIL: the documents run $named, which is no example: $command" >&2
    status=1
  elif [ "$named" = "examples/$name.txt" ]; then
    as_user "as the documents run it" "${command//\/usr\/share\/doc\/rovos\/examples\//../examples/}"
  fi
done <<<"$commands"
exit $status

#!/usr/bin/env bash
# Makes the tests' own reference pictures anew: runs rovos_tests, which keeps
# what a reference of tests/reference/ would have to be as
# BUILD-DIR/tests/actual/tests/reference/NAME-actual.png wherever it differs
# or is missing, and copies each such picture over NAME.png in the output
# folder. Run after make_pictures.sh: some tests compare with docs/pictures/
# as well.
#
#   renew_references.sh BUILD-DIR OUTPUT-DIR   (make pictures: build tests/reference)
set -eu

[ $# -eq 2 ] || { echo "usage: $0 BUILD-DIR OUTPUT-DIR" >&2; exit 2; }
tests="$1/tests/rovos_tests"
[ -x "$tests" ] || { echo "renew_references: no $tests (make build makes it)" >&2; exit 1; }
actual="$1/tests/actual/tests/reference"
rm -rf "$actual"
# The tests whose pictures differ fail; the others' failures show in make test.
"$tests" >/dev/null 2>&1 || true
mkdir -p "$2"
for picture in "$actual"/*-actual.png; do
  [ -e "$picture" ] || continue
  name=$(basename "$picture" -actual.png)
  cp "$picture" "$2/$name.png"
  echo "$2/$name.png  (tests/rovos_tests)"
done

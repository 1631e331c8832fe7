#!/bin/bash
# The tests' CTest names: the same in every build (no printed parameter, whose
# bytes may be a pointer's), and no longer than MAX characters, since CTest
# pads each of its lines to the longest name.
set -u
ctest=$1 build=$2 max=$3

names=$(cd "$build" && "$ctest" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sed 's/ (Disabled)$//')
[ -n "$names" ] || { echo "ctest -N in $build named no tests"; exit 1; }
status=0
odd=$(grep -vE '^[A-Za-z0-9_./:-]+$' <<<"$names")
if [ -n "$odd" ]; then
  echo "names with more than letters, digits and _ . / : - (a printed parameter?):"
  echo "$odd"
  status=1
fi
long=$(awk -v max="$max" 'length($0) > max' <<<"$names")
if [ -n "$long" ]; then
  echo "names longer than $max characters:"
  echo "$long"
  status=1
fi
exit $status

#!/bin/bash
# make tidy's clang-tidy: BUILD JOBS ROOT. The checks of .clang-tidy over every
# source file under ROOT's src, tests, tools, bench and fuzz that BUILD
# compiles (its compile_commands.json); any finding fails. It counts the files
# as they pass, in one line on a terminal and at every tenth in a log; all that
# clang-tidy says goes to BUILD/tidy.log, and the findings are shown at the end.
set -u
build=$1 jobs=$2 root=$3
filter="$root/(src|tests|tools|bench|fuzz)/"
log=$build/tidy.log

# GCC's precompiled header is no file clang can read, and GCC's warning
# options for it are none of clang's: clang-tidy reads the build's commands
# without them, each source with its own includes, as it would without one.
db=$build
if grep -q 'cmake_pch\.hxx' "$build/compile_commands.json"; then
  db=$build/tidy
  mkdir -p "$db"
  sed -E 's# -Winvalid-pch -include [^ ]*/cmake_pch\.hxx##; s# -Wno-(array-bounds|stringop-overflow|stringop-overread|restrict)##g' \
    "$build/compile_commands.json" >"$db/compile_commands.json"
fi

total=$(grep -o '"file": "[^"]*"' "$db/compile_commands.json" | sort -u | grep -cE "$filter")
[ -t 1 ] && terminal=1 || terminal=0
echo "clang-tidy: $total files, with $jobs at a time"
# Unbuffered, so that each file is counted as it passes.
PYTHONUNBUFFERED=1 run-clang-tidy -p "$db" -quiet -j "$jobs" "$filter" 2>&1 | tee "$log" | {
  n=0 tenth=0
  while IFS= read -r line; do
    [[ $line =~ ^[^\ ]*clang-tidy[^\ ]*\ --use-color\ .*-p= ]] || continue
    n=$((n + 1))
    file=${line##* }
    file=${file#"$root"/}
    if [ $terminal = 1 ]; then
      printf '\rclang-tidy: %d of %d files, %s\033[K' "$n" "$total" "$file"
    elif [ $((n * 10 / total)) -gt $tenth ] || [ $n = "$total" ]; then
      tenth=$((n * 10 / total))
      echo "clang-tidy: $n of $total files"
    fi
  done
  [ $terminal = 1 ] && printf '\n'
  true
}
status=${PIPESTATUS[0]}
if [ "$status" != 0 ]; then
  grep -E -A4 'error:|warning:' "$log"
  echo "clang-tidy findings: $log"
  exit 1
fi

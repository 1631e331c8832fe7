#!/usr/bin/env bash
# Who may include whom under src/. The shell (shell, desktop, startmenu,
# dialogs) is written against the services whose headers lie at the top of
# platform/ and sees nothing beneath them; the platform sees nothing above
# itself; no room reaches into a program's. Usage: include_rules.sh SRC_DIR
set -uo pipefail
src=${1:?usage: include_rules.sh SRC_DIR}
cd "$src" || exit 1

# room (a folder under src/, a prefix of the file's path) and the pattern
# every include of a project header from it must match.
shell_may='^(platform/[a-z_]+\.h|shell/|desktop/|startmenu/|dialogs/)'
rules=(
  "shell/      $shell_may"
  "desktop/    $shell_may"
  "startmenu/  $shell_may"
  "dialogs/    $shell_may"
  "platform/   ^platform/"
  "script/     ^(platform/|script/)"
  "picture_files/ ^(platform/|picture_files/)"
  "hosts/      ^(platform/|script/|picture_files/|hosts/|desktop/logo\.h)"
)

status=0
for rule in "${rules[@]}"; do
  read -r room allowed <<<"$rule"
  while IFS= read -r file; do
    while IFS= read -r line; do
      header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
      if ! grep -Eq "$allowed" <<<"$header"; then
        echo "src/$file includes \"$header\", which $room may not see" >&2
        status=1
      fi
    done < <(grep -E '^#include "' "$file")
  done < <(find "$room" -name '*.cpp' -o -name '*.h' | sort)
done
[ "$status" -eq 0 ] && echo "every include under $src keeps to its room's rules"
exit "$status"

#!/usr/bin/env bash
# Who may include whom under src/. The shell (shell, desktop, startmenu,
# dialogs) is written against the services whose headers lie at the top of
# platform/ and sees nothing beneath them: a service's header includes no
# header of the rooms beneath (graphics/, mouse_driver/, files/, seam/), and
# no header of those rooms includes a service's: a room beneath declares
# what it needs in its own header. The platform sees nothing above itself;
# the picture files serve only hosts and programs; no room reaches into a
# program's. Usage: include_rules.sh SRC_DIR
set -uo pipefail
src=${1:?usage: include_rules.sh SRC_DIR}
cd "$src" || exit 1

services='platform/[a-z_]+\.h'
shell_may="^($services|shell/|desktop/|startmenu/|dialogs/)"
# Each rule: what the files are, the folder they lie in and how deep, and
# the pattern every include of a project header from them must match.
rules=(
  "shell            shell/          any  $shell_may"
  "desktop          desktop/        any  $shell_may"
  "startmenu        startmenu/      any  $shell_may"
  "dialogs          dialogs/        any  $shell_may"
  "services'-headers platform/      top-h ^$services$"
  "services         platform/       top  ^platform/"
  "platform-rooms   platform/       sub  ^platform/[a-z_]+/"
  "script           script/         any  ^(platform/|script/)"
  "picture_files    picture_files/  any  ^(platform/|picture_files/)"
  "hosts            hosts/          any  ^(platform/|script/|picture_files/|hosts/|desktop/logo\.h)"
)

files_of() {
  local folder=$1 depth=$2
  case $depth in
    any) find "$folder" \( -name '*.cpp' -o -name '*.h' \) ;;
    top-h) find "$folder" -maxdepth 1 -name '*.h' ;;
    top) find "$folder" -maxdepth 1 -name '*.cpp' ;;
    sub) find "$folder" -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) ;;
  esac | sort
}

status=0
for rule in "${rules[@]}"; do
  read -r room folder depth allowed <<<"$rule"
  while IFS= read -r file; do
    while IFS= read -r line; do
      header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
      if ! grep -Eq "$allowed" <<<"$header"; then
        echo "src/$file includes \"$header\", which ${room//-/ } may not see" >&2
        status=1
      fi
    done < <(grep -E '^#include "' "$file")
  done < <(files_of "$folder" "$depth")
done
[ "$status" -eq 0 ] && echo "every include under $src keeps to its room's rules"
exit "$status"

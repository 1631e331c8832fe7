#!/usr/bin/env bash
# The idle Windows program's cost under Wine: rovos.exe on its desktop in a
# private X server with no input for SECONDS, and the CPU time its process
# and the prefix's wineserver took meanwhile, from /proc, as a share of one
# core. Goal as on Linux: at most 0.2 %.
#
#   windows_idle.sh WINDOWS-BUILD [SECONDS]
set -u
[ $# -ge 1 ] || { echo "usage: $0 WINDOWS-BUILD [SECONDS]" >&2; exit 2; }
build=$(readlink -f "$1")
seconds=${2:-10}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "windows idle: $tool is missing" >&2; exit 1; }
done
tmp=$(mktemp -d)
xvfb_pid='' rovos_pid=''
cleanup() {
  [ -n "$rovos_pid" ] && kill "$rovos_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir "$tmp/run"
printf '3\r\n' >"$tmp/run/config.cfg"
cp "$build/LITT.CHR" "$tmp/run/"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
xvfb_pid=$!
until grep -qs '^[0-9]' "$tmp/display"; do sleep 0.1; done
export DISPLAY=":$(head -n 1 "$tmp/display")"
(cd "$tmp/run" && exec "$build/wine-run" "$build/rovos.exe") >/dev/null 2>&1 &
rovos_pid=$!
until xdotool search --onlyvisible --name 'R.O.V. OS' >/dev/null 2>&1; do
  kill -0 "$rovos_pid" 2>/dev/null || { echo "windows idle: rovos.exe ended" >&2; exit 1; }
  sleep 0.1
done
# The start-up's own work is over before the count begins.
sleep 2
# The prefix's own wineserver works in a folder named by the prefix's device and inode.
server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$build/wine-prefix"))
server=''
for pid in $(pgrep -u "$(id -u)" -x wineserver64); do
  [ "$(basename "$(readlink "/proc/$pid/cwd")")" = "$server_dir" ] && server=$pid
done
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)
rovos_before=$(ticks "$rovos_pid") server_before=$(ticks "${server:-0}")
sleep "$seconds"
rovos_after=$(ticks "$rovos_pid") server_after=$(ticks "${server:-0}")
awk -v r=$((rovos_after - rovos_before)) -v s=$((server_after - server_before)) -v hz="$hz" -v t="$seconds" \
  'BEGIN { printf "windows idle: rovos.exe %.2f %% of a core, wineserver %.2f %%, over %d s under Wine (goal: at most 0.2 %%)\n", 100 * r / hz / t, 100 * s / hz / t, t }'

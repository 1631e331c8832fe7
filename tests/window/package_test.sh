#!/usr/bin/env bash
# The Debian package as a user's machine meets it, never installed onto this
# one: its layout and control fields, lintian and desktop-file-validate on
# it, every link of its documents leading to a file installed with them,
# and, unpacked into a scratch root, rovos --version, --help and
# rovos --home under Xvfb with HOME and XDG_DATA_HOME in a scratch folder:
# the folder made with its two files, the cyan desktop, the window's class
# and icon, a Ctrl+F5 picture in ~/Pictures with its name in the title, and
# a colour chosen there still there at the next start.
#
#   package_test.sh VERSION
#
# The package is the one `make deb` left in $ROVOS_DEB_BUILD; exits 77
# (skipped) when that is not set or a tool is missing.
set -u
# shellcheck source=tests/window/xvfb_session.sh
. "$(dirname "$0")/xvfb_session.sh"

[ $# -eq 1 ] || { echo "usage: $0 VERSION" >&2; exit 2; }
version=$1
[ -n "${ROVOS_DEB_BUILD:-}" ] || { echo "SKIP: ROVOS_DEB_BUILD names no folder with the package (make deb)" >&2; exit 77; }
require_tools dpkg-deb lintian desktop-file-validate Xvfb xdotool xprop import od
arch=$(dpkg --print-architecture)
deb=$ROVOS_DEB_BUILD/rovos_${version}_$arch.deb
[ -f "$deb" ] || { echo "FAIL: no $deb (make deb)" >&2; exit 1; }

tmp=$(mktemp -d)
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
cyan=00AAAA blue=0000AA black=000000 red=AA0000 dark=555555 white=FFFFFF

# --- What the package holds, and its control fields.
step='the layout'
dpkg-deb --contents "$deb" >"$tmp/contents" || fail "dpkg-deb cannot read $deb"
for path in usr/bin/rovos usr/bin/rovos-replay usr/share/rovos/LITT.CHR \
    usr/share/applications/rovos.desktop \
    usr/share/icons/hicolor/{32x32,48x48,64x64,128x128,256x256}/apps/rovos.png \
    usr/share/man/man6/rovos.6.gz usr/share/man/man1/rovos-replay.1.gz \
    usr/share/doc/rovos/{README.md,replay-scripts.md,copyright,changelog.gz} \
    usr/share/doc/rovos/pictures/{desktop.png,tour.gif} usr/share/doc/rovos/examples/{README.md,tour.txt}; do
  grep -q " \./$path\$" "$tmp/contents" || fail "the package holds no /$path"
done
outside=$(awk '{ print $6 }' "$tmp/contents" | grep -Ev '^\./(usr/.*)?$')
[ -z "$outside" ] || fail "the package holds files outside /usr: $outside"
echo "ok: $step"

step='the control fields'
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2 libpng16; do
  [[ $depends == *"$lib"* ]] || fail "Depends ($depends) names no $lib"
done
# The GIFs are coded by our own encoder: giflib is the tests' alone.
[[ $depends != *libgif* ]] || fail "Depends ($depends) names libgif"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "the package has no long description"
echo "ok: $step: Depends: $depends"

step='lintian'
# In the test's own folder: lintian leaves a cache file (mldbm-elf-*) in TMPDIR.
TMPDIR=$tmp lintian --fail-on error "$deb" >"$tmp/lintian" 2>&1 || { cat "$tmp/lintian" >&2; fail "lintian reports errors"; }
echo "ok: lintian reports no error ($(grep -c '^W:' "$tmp/lintian") warnings)"

root=$tmp/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
step='the links of the documents'
doc=$root/usr/share/doc/rovos
links=0
while IFS= read -r -d '' document; do
  while IFS= read -r target; do
    target=${target#](}
    target=${target%)}
    [[ $target == *:* || $target == '#'* ]] && continue
    links=$((links + 1))
    path=$(realpath -m "$(dirname "$document")/${target%%#*}")
    [[ $path == "$doc"/* && -f $path ]] ||
      fail "${document#"$doc"/} links to $target, which is not installed with it"
  done < <(grep -o '](\([^)]*\))' "$document")
done < <(find "$doc" -name '*.md' -print0)
[ $links -gt 0 ] || fail "no document links to another"
echo "ok: $links links of the installed documents lead to installed files"
step='desktop-file-validate'
desktop-file-validate "$root/usr/share/applications/rovos.desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=rovos --home' "$root/usr/share/applications/rovos.desktop" || fail "the desktop entry does not run rovos --home"
echo "ok: the desktop entry validates and runs rovos --home"

# --- The unpacked program from a terminal.
rovos=$root/usr/bin/rovos
step='--version and --help'
[ "$("$rovos" --version)" = "rovos $version (R.O.V. OS BETA1)" ] || fail "--version prints $("$rovos" --version)"
"$rovos" --help | grep -q -- '--home' || fail "--help does not tell of --home"
echo "ok: $step"

# --- rovos --home, from the desktop entry as from a terminal: a home and a
# data folder of a user who never ran it, started in a folder with nothing.
home=$tmp/home data=$tmp/data folder=$tmp/data/rovos
mkdir "$home" "$tmp/elsewhere"
start_home() {
  (cd "$tmp/elsewhere" && exec env -u XDG_PICTURES_DIR HOME="$home" XDG_DATA_HOME="$data" "$rovos" --home) \
    >"$tmp/out" 2>"$tmp/err" &
  rovos_pid=$!
  wid=''
}
expect_picture() { await shows "$@" || fail "the window did not show it; last seen: ${seen:-no window}"; }
point() { xdotool mousemove --window "$wid" "$1" "$2"; }
# Presses a button at X Y, waits for the pixel the press brings, and lets go.
press() {
  point "$1" "$2"
  xdotool mousedown "$3"
  await shows "$4" "$5" "$6" || { xdotool mouseup "$3"; fail "the press did not show; last seen: $seen"; }
  xdotool mouseup "$3"
}

start_xvfb 1024x768
park_pointer
step='the first start of rovos --home'
start_home
expect_picture 100 100 "$cyan" 300 470 AAAAAA
[ "$(od -An -tx1 "$folder/config.cfg" | tr -d ' \n')" = 330d0a ] || fail "config.cfg holds $(od -An -c "$folder/config.cfg")"
cmp -s "$folder/LITT.CHR" "$root/usr/share/rovos/LITT.CHR" || fail "$folder has no copy of the installed LITT.CHR"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "rovos --home left files in the folder it was started in"
echo "ok: $step makes $folder with config.cfg and LITT.CHR and shows the cyan desktop"

step='the window class and icon'
xprop -id "$wid" WM_CLASS | grep -q '"rovos"' || fail "WM_CLASS is $(xprop -id "$wid" WM_CLASS)"
xprop -id "$wid" _NET_WM_ICON | grep -q 'Icon (' || fail "the window has no icon"
echo "ok: WM_CLASS rovos, as the desktop entry's StartupWMClass, and an icon"

step='Ctrl+F5 saves into ~/Pictures and shows the name in the title'
xdotool windowfocus "$wid" 2>/dev/null
xdotool key ctrl+F5
saved() { [ -s "$home/Pictures/rovos-0001.png" ]; }
await saved || fail "no ~/Pictures/rovos-0001.png after Ctrl+F5"
titled() { [[ $(xdotool getwindowname "$wid") == *rovos-0001.png* ]]; }
await titled || fail "the title is '$(xdotool getwindowname "$wid")'"
plain_title() { [ "$(xdotool getwindowname "$wid")" = 'R.O.V. OS BETA1' ]; }
await plain_title || fail "the title kept '$(xdotool getwindowname "$wid")'"
[ ! -e "$folder/rovos-0001.png" ] || fail "the picture went into the hidden folder too"
echo "ok: $step, and the title goes back"

step='a colour chosen in the colour dialog'
press 200 150 3 290 200 "$black"
point 240 160
expect_picture 280 165 "$dark"
press 240 160 1 203 155 "$black"
expect_picture 440 125 "$red"
point 230 175
press 230 175 1 214 167 "$black"
point 275 330
press 275 330 1 259 324 "$black"
expect_picture 100 100 "$blue"
config_blue() { [ "$(od -An -tx1 "$folder/config.cfg" | tr -d ' \n')" = 310d0a ]; }
await config_blue || fail "config.cfg holds $(od -An -c "$folder/config.cfg")"
kill -TERM "$rovos_pid"
expect_exit 143 SIGTERM
echo "ok: $step is written to $folder/config.cfg"

step='the second start of rovos --home'
start_home
expect_picture 100 100 "$blue" 300 460 "$white"
echo "ok: $step keeps the blue desktop"
kill -TERM "$rovos_pid"
expect_exit 143 SIGTERM

#!/bin/bash
# What each make target would install (make -n): the page's build only the
# page's packages, make run and make deb only theirs, make check nothing, and
# make test everything.
set -u
root=$1
status=0

# The packages a target's install steps name, one a line.
packages() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -n -C "$root" "$1" 2>/dev/null |
    grep -o 'for p in [^;]*;' | sed 's/^for p in //; s/;$//' | tr ' ' '\n' | sed '/^$/d' | sort -u
}
expect() {  # TARGET has|lacks PACKAGE...
  local target=$1 want=$2 list
  shift 2
  list=$(packages "$target")
  for p in "$@"; do
    if grep -qx -- "$p" <<<"$list"; then
      [ "$want" = has ] || { echo "make $target installs $p"; status=1; }
    else
      [ "$want" = lacks ] || { echo "make $target does not install $p"; status=1; }
    fi
  done
}

tests_only="libgtest-dev libgif-dev chromium weston openbox xvfb clang clang-tidy lintian libbenchmark-dev"
page="emscripten esbuild nodejs node-acorn g++ libpng-dev cmake make python3"
for target in web web-serve; do
  expect $target has $page
  expect $target lacks $tests_only libsdl2-dev
done
for target in run deb; do
  expect $target has cmake g++ libsdl2-dev libpng-dev
  expect $target lacks $tests_only emscripten
done
expect deb has dpkg-dev
expect test has $page $tests_only
if env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -n -C "$root" check | grep -q 'apt-get'; then
  echo "make check installs packages"
  status=1
fi
exit $status

#!/usr/bin/env bash
# libpng for MinGW-w64, built from Debian's own source package into PREFIX:
# Debian ships zlib for MinGW (libz-mingw-w64-dev) but no libpng. The
# source comes from Debian's archive only: a deb-src entry for the
# release's own archive is added when apt has none, and the version taken
# is the installed libpng-dev's, or else the newest one the archive still
# serves. Nothing is done when PREFIX holds the library already.
#
#   debian_libpng.sh PREFIX TOOLCHAIN-FILE
set -eu
[ $# -eq 2 ] || { echo "usage: $0 PREFIX TOOLCHAIN-FILE" >&2; exit 2; }
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
toolchain=$(readlink -f "$2")
[ -f "$prefix/lib/libpng16.a" ] && exit 0
sudo=$([ "$(id -u)" = 0 ] || echo sudo)

sources=/etc/apt/sources.list.d/rovos-debian-src.sources
if ! grep -rqs -e '^deb-src' -e '^Types:.*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  . /etc/os-release
  echo "Adding Debian's source archive for $VERSION_CODENAME to apt ($sources)"
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' \
    "Suites: $VERSION_CODENAME $VERSION_CODENAME-updates" 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' '' \
    'Types: deb-src' 'URIs: http://deb.debian.org/debian-security' \
    "Suites: $VERSION_CODENAME-security" 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' | $sudo tee "$sources" >/dev/null
  $sudo apt-get update -qq
fi

work=$prefix/source
rm -rf "$work" && mkdir -p "$work" && cd "$work"
installed=$(dpkg-query -W -f='${Version}' libpng-dev 2>/dev/null || true)
got=''
for version in $installed $(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -rV); do
  if apt-get source -qq "libpng1.6=$version" >/dev/null 2>&1; then got=$version; break; fi
  rm -rf "$work"/*
done
[ -n "$got" ] || { echo "Debian's archive serves no source of libpng1.6" >&2; exit 1; }
echo "libpng1.6 $got from Debian's source archive"
cmake -S "$work"/libpng1.6-*/ -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >"$work/configure.log"
cmake --build "$work/build" -j "${JOBS:-4}" >"$work/build.log"
cmake --install "$work/build" >"$work/install.log"

#!/bin/bash
# Configures and builds the program as a package is built: under /usr with the
# program in /usr/games, the documents of a Debian package, the flags that
# dpkg-buildflags gives and no others (build type None, as Debian builds CMake
# packages: -O2 and the hardening, which is fortified functions, stack protector,
# read-only relocations bound at start), the tests off and GoogleTest hidden (so
# the program alone must need none of it); then makes the Debian package with
# CPack. `make package` and the install tests both build it here; CMAKE_ARGS
# (generator, compiler, ...) come before the settings of a package, which win.
# usage: build_package.sh SOURCE TREE [CMAKE_ARGS...]
set -euo pipefail
source=$1 tree=$2
shift 2
flag() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$source" -B "$tree" "$@" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
  -DQUORVANE_DEBIAN_LAYOUT=ON -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" \
  -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
cmake --build "$tree"
# Only the program and its libraries: no test binary was built.
if find "$tree" -maxdepth 1 -name 'quorvane_*tests' | grep -q .; then
  echo "a test binary was built with BUILD_TESTING=OFF" >&2
  exit 1
fi
rm -f "$tree"/*.deb
(cd "$tree" && cpack -G DEB)
ls "$tree"/*.deb

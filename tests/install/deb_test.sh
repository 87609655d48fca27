#!/bin/bash
# The Debian package of the package tree.
#   contents: its fields and its file list (dpkg-deb), the files of an install under /usr;
#   install:  as root, dpkg -i, the program run from an empty folder finding the
#             installed tables, then dpkg -r leaving none of its files (skipped, 77,
#             when not root or when quorvane is already on the machine).
# usage: deb_test.sh contents|install TREE INSTALLED_FILES
set -uo pipefail
mode=$1 tree=$2 expected_files=$3
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
debs=("$tree"/quorvane_"$version"_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "no package quorvane_${version}_*.deb in $tree"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

if [ "$mode" = contents ]; then
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = quorvane ] || fail "Package is '$(field Package)'"
  [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  [ -n "$(field Description)" ] || fail "no Description"
  # dpkg-shlibdeps found the libraries the program links.
  for library in libc6 libstdc++6 libncursesw6 libcpp-httplib0.11; do
    field Depends | grep -q "$library" || fail "Depends lacks $library: $(field Depends)"
  done
  listing=$(dpkg-deb -c "$deb")
  diff <(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' <<<"$listing" | sort) "$expected_files" ||
    fail "the package's files differ from the install's"
  # Owned by root, readable by all, the program executable.
  awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' <<<"$listing" || fail "files not owned by root"
  grep -q '^-rwxr-xr-x .* ./usr/bin/quorvane$' <<<"$listing" || fail "usr/bin/quorvane is not mode 755"
  end_checks "package $(basename "$deb"): fields and files as installed"
fi

# Installing on the machine itself changes the host: only when asked for.
if [ -z "${QUORVANE_SYSTEM_TEST:-}" ]; then
  echo "skipped: the system-wide dpkg -i test runs only with QUORVANE_SYSTEM_TEST=1"
  exit 77
fi
if [ "$(id -u)" != 0 ]; then echo "not root: dpkg -i is not tried"; exit 77; fi
if dpkg-query -W quorvane >/dev/null 2>&1 || [ -e /usr/bin/quorvane ] || [ -e /usr/share/quorvane ]; then
  echo "quorvane is already on this machine: dpkg -i is not tried"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-deb.XXXXXX")
trap 'dpkg -r quorvane >/dev/null 2>&1; rm -rf "$work"' EXIT
mkdir -p "$work/cwd" "$work/home" "$work/nothing"
dpkg -i "$deb" || { echo "dpkg -i failed"; exit 1; }
# No XDG folder has the tables, so they come from the folder the program was built for.
run() { (cd "$work/cwd" && env -u XDG_DATA_HOME HOME="$work/home" XDG_DATA_DIRS="$work/nothing" /usr/bin/quorvane "$@" 2>&1); }
[ "$(run --seed 7 --count 3 | grep -c 'Gp. Value:')" = 3 ] || fail "--seed 7 --count 3: $(run --seed 7 --count 3)"
run --check | head -1 | grep -qx 'Data file: /usr/share/quorvane/quorvane.dat' || fail "--check: $(run --check | head -1)"
dpkg -r quorvane || fail "dpkg -r failed"
while read -r file; do
  [ -e "/$file" ] && fail "/$file is still there after dpkg -r"
done <"$expected_files"
for folder in /usr/share/quorvane /usr/share/doc/quorvane; do
  [ -e "$folder" ] && fail "$folder is still there after dpkg -r"
done
end_checks "package installed, run and removed"

#!/bin/bash
# The Debian package of the package tree.
#   contents: its fields and its file list (dpkg-deb), the files of an install under /usr;
#             the program stripped and hardened, the documents of a Debian package,
#             and lintian (when installed) with no error, warning or info tag that is
#             not overridden;
#   install:  as root, dpkg -i, the program run from an empty folder finding the
#             installed tables, then dpkg --purge leaving none of its files (skipped, 77,
#             when not root or when quorvane is already on the machine).
# usage: deb_test.sh contents|install TREE INSTALLED_FILES
set -uo pipefail
mode=$1 tree=$2 expected_files=$3
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
debs=("$tree"/quorvane_"$project_version"-*_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "no package quorvane_${project_version}-*_*.deb in $tree"; exit 1; }
version=$(dpkg-deb -f "$deb" Version)
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

if [ "$mode" = contents ]; then
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = quorvane ] || fail "Package is '$(field Package)'"
  [[ $version == "$project_version"-[1-9]* ]] || fail "Version is '$version', not $project_version-REVISION"
  [ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
  [ -n "$(field Homepage)" ] || fail "no Homepage"
  # Every output format is named. (Each grep -q reads a whole string: on a pipe it could
  # stop before the writer ends, which pipefail would take for the writer's failure.)
  description=$(field Description)
  for format in text JSON CSV Markdown; do
    grep -qw "$format" <<<"$description" || fail "the Description does not name $format"
  done
  [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
  [ -n "$(field Maintainer)" ] || fail "no Maintainer"
  [ -n "$(field Description)" ] || fail "no Description"
  # dpkg-shlibdeps found the libraries the program links.
  for library in libc6 libstdc++6 libncursesw6 libcpp-httplib0.11; do
    grep -q "$library" <<<"$(field Depends)" || fail "Depends lacks $library: $(field Depends)"
  done
  listing=$(dpkg-deb -c "$deb")
  diff <(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' <<<"$listing" | sort) "$expected_files" ||
    fail "the package's files differ from the install's"
  # Owned by root, readable by all, the program executable.
  awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' <<<"$listing" || fail "files not owned by root"
  for file in usr/games/quorvane usr/libexec/quorvane/quorvane-menu usr/libexec/quorvane/quorvane-serve; do
    grep -q "^-rwxr-xr-x .* ./$file\$" <<<"$listing" || fail "$file is not mode 755"
  done

  unpacked=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-deb-contents.XXXXXX")
  trap 'rm -rf "$unpacked"' EXIT
  dpkg-deb -x "$deb" "$unpacked"
  program=$unpacked/usr/games/quorvane docs=$unpacked/usr/share/doc/quorvane
  # The programs stripped as dh_strip does; hardened: fortified functions, bound at
  # start, read-only after.
  for binary in "$program" "$unpacked"/usr/libexec/quorvane/quorvane-{menu,serve}; do
    name=${binary#"$unpacked/"}
    grep -q ', stripped' <<<"$(file "$binary")" || fail "$name is not stripped: $(file "$binary")"
    grep -qE ' \.(comment|note|symtab) ' <<<"$(readelf -S -W "$binary")" && fail "$name keeps .comment, .note or .symtab"
    grep -q 'BIND_NOW' <<<"$(readelf -d "$binary")" || fail "$name is not linked with -z now"
    grep -q 'GNU_RELRO' <<<"$(readelf -l -W "$binary")" || fail "$name is not linked with -z relro"
    symbols=$(readelf --dyn-syms -W "$binary")
    grep -qE '__[a-z_]+_chk@' <<<"$symbols" || fail "$name calls no fortified function"
    grep -q '__stack_chk_fail@' <<<"$symbols" || fail "$name has no stack protector"
  done
  # Only the server's program loads httplib and the libraries it was built with, only
  # the menu's ncursesw.
  grep -qE 'NEEDED.*(libcpp-httplib|libncurses|libtinfo)' <<<"$(readelf -d "$program")" &&
    fail "usr/games/quorvane needs httplib or ncurses: $(readelf -d "$program" | grep NEEDED)"
  # gzip -9n: no time in the header (bytes 4 to 7 zero), no name (flags 0), the best compression (2).
  for gz in "$unpacked/usr/share/man/man6/quorvane.6.gz" "$docs/changelog.Debian.gz"; do
    gzip -t "$gz" || fail "$gz is not gzip"
    [ "$(od -An -tx1 -j3 -N6 "$gz" | tr -d ' ')" = 000000000002 ] || fail "$gz is not made by gzip -9n"
  done
  # The changelog's latest entry is this version; the copyright is machine-readable.
  first_entry=$(zcat "$docs/changelog.Debian.gz" | sed -n 1p)
  [[ $first_entry == "quorvane ($version) "* ]] || fail "changelog.Debian.gz does not begin with $version: $first_entry"
  [ "$(sed -n 1p "$docs/copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
    fail "copyright is not in the machine-readable format"
  grep -q '^License: Expat$' "$docs/copyright" || fail "copyright names no Expat licence"
  if command -v lintian >/dev/null; then
    tags=$(lintian --display-info "$deb" 2>&1 | grep -v '^running with root privileges')
    [ -z "$tags" ] || fail "lintian: $tags"
  else
    echo "note: lintian is not installed; the package is not checked by it"
  fi
  end_checks "package $(basename "$deb"): fields and files as installed"
fi

# Installing on the machine itself changes the host: only when asked for.
if [ -z "${QUORVANE_SYSTEM_TEST:-}" ]; then
  echo "skipped: the system-wide dpkg -i test runs only with QUORVANE_SYSTEM_TEST=1"
  exit 77
fi
if [ "$(id -u)" != 0 ]; then echo "not root: dpkg -i is not tried"; exit 77; fi
if dpkg-query -W quorvane >/dev/null 2>&1 || [ -e /usr/games/quorvane ] || [ -e /usr/share/quorvane ]; then
  echo "quorvane is already on this machine: dpkg -i is not tried"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-deb.XXXXXX")
trap 'dpkg --purge quorvane >/dev/null 2>&1; rm -rf "$work"' EXIT
mkdir -p "$work/cwd" "$work/home" "$work/nothing"
dpkg -i "$deb" || { echo "dpkg -i failed"; exit 1; }
# No XDG folder has the tables, so they come from the folder the program was built for.
run() { (cd "$work/cwd" && env -u XDG_DATA_HOME HOME="$work/home" XDG_DATA_DIRS="$work/nothing" /usr/games/quorvane "$@" 2>&1); }
[ "$(run --seed 7 --count 3 | grep -c 'Gp. Value:')" = 3 ] || fail "--seed 7 --count 3: $(run --seed 7 --count 3)"
checked=$(run --check | sed -n 1p)
[ "$checked" = 'Data file: /usr/share/quorvane/quorvane.dat' ] || fail "--check: $checked"
dpkg --purge quorvane || fail "dpkg --purge failed"
while read -r file; do
  [ -e "/$file" ] && fail "/$file is still there after dpkg --purge"
done <"$expected_files"
for folder in /usr/share/quorvane /usr/share/doc/quorvane; do
  [ -e "$folder" ] && fail "$folder is still there after dpkg --purge"
done
end_checks "package installed, run and removed"

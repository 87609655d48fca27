#!/bin/bash
# `make install` and `make uninstall` in a copy of the clone, staged under a folder
# of the test's own (DESTDIR). As root, the copy belongs to another user (nobody),
# who runs `make build` in it, as after `make`; root then runs `make install` (the
# usual `sudo make install`), which must leave every file of the clone the user's,
# so that the user's next `make build` works. Not root: the user does all of it.
# Either way `make uninstall` with the same PREFIX and DESTDIR removes every file
# the install put there and the folders it made, and keeps a folder that was there.
# usage: make_install_test.sh SOURCE
set -uo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-make-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

clone=$work/clone dest=$work/dest prefix=/usr/local
mkdir "$clone"
tar -C "$source_dir" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$clone" -xf -
as_user=()
if [ "$(id -u)" = 0 ]; then
  user=$(id -u nobody 2>/dev/null || echo 65534) group=$(id -g nobody 2>/dev/null || echo 65534)
  chmod 755 "$work"
  chown -R "$user:$group" "$clone"
  as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
  if ! "${as_user[@]}" test -w "$clone"; then
    echo "user $user cannot reach $clone (is ${TMPDIR:-/tmp} closed to others?): not tried"
    exit 77
  fi
else
  echo "note: not root, so the install by another user than the clone's is not tried"
fi
mine() { "${as_user[@]}" "$@"; }

mine make -C "$clone" build >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "make build failed"; end_checks ""; }
# A folder of the prefix that is there before, with a file of someone else's.
mkdir -p "$dest$prefix/share/man/man6"
touch "$dest$prefix/share/man/man6/other.6"
make -C "$clone" install PREFIX="$prefix" DESTDIR="$dest" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "make install failed"; }

if ((${#as_user[@]})); then
  foreign=$(find "$clone" ! -user "$user" | head -5)
  [ -z "$foreign" ] || fail "make install as root left files in the clone that are not the user's: $foreign"
fi
installed=$(cd "$dest$prefix" && find . -type f | sed 's|^\./||' | sort)
want="bin/quorvane
libexec/quorvane/quorvane-menu
libexec/quorvane/quorvane-serve
share/bash-completion/completions/quorvane
share/doc/quorvane/LICENSE
share/doc/quorvane/README.md
share/man/man6/other.6
share/man/man6/quorvane.6.gz
share/quorvane/install-manifest
share/quorvane/quorvane.dat"
[ "$installed" = "$want" ] || fail "installed files:
$installed
instead of:
$want"
[ -x "$dest$prefix/bin/quorvane" ] || fail "bin/quorvane is not executable"
[ "$("$dest$prefix/bin/quorvane" --data "$dest$prefix/share/quorvane/quorvane.dat" --seed 7 --count 3 | grep -c 'Gp. Value:')" = 3 ] ||
  fail "the installed program gave no report of three items"
grep -q '^\.TH QUORVANE 6' <<<"$(zcat "$dest$prefix/share/man/man6/quorvane.6.gz")" || fail "the installed manual page is not quorvane(6)"

# The user goes on working in the clone: a change to a source file and to the manual
# page, then a build, which writes over what the first build made.
mine sh -c 'echo "// changed" >>"$1/src/shell/options.cpp" && echo ".\\\" changed" >>"$1/dist/quorvane.6.in"' sh "$clone"
mine make -C "$clone" build >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "make build after make install failed"; }

make -C "$clone" uninstall PREFIX="$prefix" DESTDIR="$dest" >"$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log"; fail "make uninstall failed"; }
left=$(cd "$dest" && find . -mindepth 1 | sort)
want_left="./usr
./usr/local
./usr/local/share
./usr/local/share/man
./usr/local/share/man/man6
./usr/local/share/man/man6/other.6"
[ "$left" = "$want_left" ] || fail "after make uninstall:
$left
instead of:
$want_left"
# Nothing installed there now, so nothing to remove: said, and a failure.
make -C "$clone" uninstall PREFIX="$prefix" DESTDIR="$dest" >/dev/null 2>&1 && fail "a second make uninstall succeeded"

end_checks "make install and make uninstall: every file put there removed, the clone left to its owner"

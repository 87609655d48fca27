#!/bin/bash
# Installs the package tree under a staging folder (DESTDIR) and runs the
# installed program from an empty folder, with a HOME and XDG folders of the
# test's own: the current directory's quorvane.dat wins, then the user's data
# folder, then the XDG data folders; none: status 2 and the hint line.
# usage: lookup_test.sh TREE INSTALLED_FILES
set -uo pipefail
tree=$1 expected_files=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-lookup.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

DESTDIR=$work/stage cmake --install "$tree" >/dev/null || { echo "install failed"; exit 1; }
stage=$work/stage
diff <(cd "$stage" && find . -type f | sed 's|^\./||' | sort) "$expected_files" || fail "installed files differ"
[ -x "$stage/usr/games/quorvane" ] || fail "no executable usr/games/quorvane"

mkdir -p "$work/cwd" "$work/home" "$work/nothing"
program=$stage/usr/games/quorvane
shipped=$stage/usr/share/quorvane/quorvane.dat

# Runs a command in the empty folder with the test's own HOME and XDG folders and
# nothing of the caller's XDG_DATA_HOME; leading NAME=VALUE words set more.
# usage: in_cwd [NAME=VALUE...] COMMAND [ARGS...]
in_cwd() { (cd "$work/cwd" && env -u XDG_DATA_HOME HOME="$work/home" XDG_DATA_DIRS="$xdg_dirs" "$@"); }
# The first line of the installed program's --check.
run() { in_cwd "$@" "$program" --check 2>&1 | head -1; }
# The file that --check names as loaded.
loaded() { run "$@" | sed -n 's/^Data file: //p'; }
expect_loaded() {
  local want=$1; shift
  local got; got=$(loaded "$@")
  [ "$got" = "$want" ] || fail "expected $want to be loaded, got '$got' ($(run "$@"))"
}

# The staged share folder stands for /usr/share.
xdg_dirs=$work/nothing:$stage/usr/share
expect_loaded "$shipped"

mkdir -p "$work/home/.local/share/quorvane"
cp "$shipped" "$work/home/.local/share/quorvane/"
expect_loaded "$work/home/.local/share/quorvane/quorvane.dat"

mkdir -p "$work/xdg-home/quorvane"
cp "$shipped" "$work/xdg-home/quorvane/"
expect_loaded "$work/xdg-home/quorvane/quorvane.dat" XDG_DATA_HOME="$work/xdg-home"

cp "$shipped" "$work/cwd/"
expect_loaded "$work/cwd/quorvane.dat" XDG_DATA_HOME="$work/xdg-home"
rm "$work/cwd/quorvane.dat"

# A batch report from the folder found, as after an install.
[ "$(in_cwd "$program" --seed 7 --count 3 | grep -c 'Gp. Value:')" = 3 ] ||
  fail "--seed 7 --count 3 did not give a report of three items"

# quorvane serve runs the installed server program, found from the program's own
# folder (../libexec/quorvane from /usr/games): it says where it listens and ends
# on Ctrl-C with status 0.
out=$(in_cwd timeout --preserve-status -s INT 2 "$program" serve --port 0 --data "$shipped" 2>&1)
status=$?
[ "$status" = 0 ] && [[ $out == "quorvane: serving http://127.0.0.1:"*"/; Ctrl-C stops it" ]] ||
  fail "quorvane serve from the install: status $status: $out"

# None has it. The installed folder the program knows is the real /usr/share/quorvane,
# so this part needs a machine that has none there.
rm -rf "$work/home/.local/share/quorvane" "$work/xdg-home"
xdg_dirs=$work/nothing
installed=/usr/share/quorvane
if [ -e "$installed/quorvane.dat" ]; then
  echo "note: $installed/quorvane.dat exists on this machine; the missing-file case is not checked"
else
  out=$(in_cwd "$program" --seed 7 --count 3 2>&1)
  status=$?
  [ "$status" = 2 ] || fail "missing data file: status $status, not 2"
  want="Runtime error 2 at quorvane.dat.
No quorvane.dat in the current directory, $work/home/.local/share/quorvane, $work/nothing/quorvane or $installed; --data FILE names the file to read."
  [ "$out" = "$want" ] || fail "missing data file said:
$out
instead of:
$want"
fi
# --data names a file and is never searched for.
out=$(in_cwd XDG_DATA_DIRS="$stage/usr/share" "$program" --data quorvane.dat --check 2>&1)
[ "$?" = 2 ] && [ "$out" = "Runtime error 2 at quorvane.dat." ] || fail "--data quorvane.dat was searched for: $out"

end_checks "lookup order: all checks passed"

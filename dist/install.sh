#!/bin/bash
# `make install` and `make uninstall`.
#
# install: configures TREE for PREFIX, builds it and stages an install of it in
# TREE/install-stage, all as the owner of the clone (so that `sudo make install`
# after `make` leaves no file of root's in the user's build tree), then copies the
# staged files under DESTDIR/PREFIX as the user who runs it, making the folders that
# are missing, and records both in PREFIX/share/quorvane/install-manifest.
# uninstall: removes every file that record names, the record, and each folder it
# names that is empty then (a folder that was there before the install is never in it).
#
# usage: install.sh install SOURCE TREE PREFIX DESTDIR [CMAKE_ARGS...]
#        install.sh uninstall PREFIX DESTDIR
set -euo pipefail

manifest_of() { echo "$1/share/quorvane/install-manifest"; }

# A folder's own path and those of its parents, the outermost first.
folders_to() {
  local folder=$1 path=""
  local IFS=/
  for part in $folder; do
    [ -n "$part" ] || continue
    path+="/$part"
    echo "$path"
  done
}

if [ "$1" = uninstall ]; then
  prefix=${2%/} destdir=$3
  manifest=$destdir$(manifest_of "$prefix")
  if [ ! -f "$manifest" ]; then
    echo "make uninstall: no install of make install under $destdir$prefix (no $manifest)" >&2
    exit 1
  fi
  # Files first, the record last of them, then the folders made, the deepest first,
  # each only when empty.
  folders=$(grep '/$' "$manifest" | sort -r || true)
  while IFS= read -r path; do
    case $path in */) ;; *) rm -f -- "$destdir$path" && echo "removed $destdir$path" ;; esac
  done < <(grep -v '/$' "$manifest" | grep -vxF "${manifest#"$destdir"}")
  rm -f -- "$manifest"
  while IFS= read -r folder; do
    [ -n "$folder" ] || continue
    rmdir -- "$destdir$folder" 2>/dev/null && echo "removed $destdir$folder" || true
  done <<<"$folders"
  exit 0
fi

[ "$1" = install ] || { echo "usage: $0 install|uninstall ..." >&2; exit 64; }
source=$2 tree=$3 prefix=$4 destdir=$5
shift 5
case $prefix in /*) ;; *) echo "make install: PREFIX must be an absolute path, not '$prefix'" >&2; exit 64 ;; esac
stage=$tree/install-stage
root=${prefix%/}  # the prefix in the paths recorded, so that / gives /bin, not //bin

# The build runs as the clone's owner: root running it in someone else's clone
# would leave files there that the owner cannot change.
as_owner=()
owner=$(stat -c %u "$source")
if [ "$(id -u)" = 0 ] && [ "$owner" != 0 ]; then
  groups=--clear-groups
  if getent passwd "$owner" >/dev/null; then groups=--init-groups; fi
  as_owner=(setpriv --reuid="$owner" --regid="$(stat -c %g "$source")" "$groups" --)
fi
"${as_owner[@]}" cmake -S "$source" -B "$tree" "$@" -DCMAKE_INSTALL_PREFIX="$prefix"
"${as_owner[@]}" cmake --build "$tree" --target quorvane quorvane_dist
"${as_owner[@]}" rm -rf "$stage"
DESTDIR=$stage "${as_owner[@]}" cmake --install "$tree" >/dev/null

# The copy, by whoever runs make install: folders that are missing are made and
# recorded, then every file, with the staged file's mode.
record=$(mktemp)
trap 'rm -f "$record"' EXIT
[ -z "$destdir" ] || mkdir -p -- "$destdir"
while IFS= read -r path; do
  if [ ! -d "$destdir$path" ]; then
    mkdir -m 755 -- "$destdir$path"
    echo "$path/" >>"$record"
  fi
done < <(cd "$stage$prefix" && find . -type d | while IFS= read -r folder; do folders_to "$root${folder#.}"; done | awk '!seen[$0]++')
while IFS= read -r file; do
  install -m "$(stat -c %a "$stage$prefix/$file")" -- "$stage$prefix/$file" "$destdir$root/$file"
  echo "installed $destdir$root/$file"
  echo "$root/$file" >>"$record"
done < <(cd "$stage$prefix" && find . -type f | sed 's|^\./||' | sort)
manifest=$(manifest_of "$root")
echo "$manifest" >>"$record"
# Added to an earlier record, so that installing twice still removes the folders made first.
if [ -f "$destdir$manifest" ]; then cat "$destdir$manifest" >>"$record"; fi
sort -u "$record" | install -m 644 /dev/stdin "$destdir$manifest"

#!/usr/bin/env bash
# What the package's hardening costs: the program built as the Debian package builds
# it (dpkg-buildflags: fortified functions, stack protector, -z relro -z now) against
# the same flags with those four turned off, on `--seed 1 --count COUNT > /dev/null`.
# PAIRS pairs (default 11) run one after the other, so that both see the same machine load;
# the median of their time ratios (hardened / plain), for text and for JSON. The two
# trees are built under HARDENING_DIR (default build-bench/hardening).
# Usage: bench/compare_hardening.sh DATAFILE [COUNT] (CMAKE_ARGS in the environment: generator ...)
set -euo pipefail
data=$1
count=${2:-10000000}
pairs=${PAIRS:-11}
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${HARDENING_DIR:-$root/build-bench/hardening}
read -r -a args <<<"${CMAKE_ARGS:--G Ninja}"

"$root/tests/install/build_package.sh" "$root" "$dir/package" "${args[@]}" >/dev/null
flag() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all,-fortify,-stackprotector,-stackprotectorstrong,-relro,-bindnow \
    dpkg-buildflags --get "$1"
}
cmake -S "$root" -B "$dir/plain" "${args[@]}" -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$(flag CPPFLAGS) $(flag CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flag LDFLAGS)" >/dev/null
cmake --build "$dir/plain" --target quorvane >/dev/null
hardened=$dir/package/quorvane plain=$dir/plain/quorvane

source "$root/bench/wall.sh"

for format in text json; do
  ratios=()
  for pair in $(seq "$pairs"); do
    # Each goes first in every other pair, so that neither gains by its place.
    if ((pair % 2)); then
      ours=$(wall "$hardened" --data "$data" --seed 1 --count "$count" --format "$format")
      theirs=$(wall "$plain" --data "$data" --seed 1 --count "$count" --format "$format")
    else
      theirs=$(wall "$plain" --data "$data" --seed 1 --count "$count" --format "$format")
      ours=$(wall "$hardened" --data "$data" --seed 1 --count "$count" --format "$format")
    fi
    ratios+=("$(awk "BEGIN{printf \"%.3f %.3f %.3f\", $ours / $theirs, $ours / 1e6, $theirs / 1e6}")")
  done
  read -r ratio ours theirs <<<"$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n "$(((pairs + 1) / 2))p")"
  printf '%-4s --seed 1 --count %s: hardened package build / plain build, median ratio %.3f (%.3f s against %.3f s)\n' \
    "$format" "$count" "$ratio" "$ours" "$theirs"
done

# Sourced by the comparison benches: wall microseconds of one run of a command,
# its output to $out (default /dev/null).
wall() {
  local start end
  start=$(date +%s%N)
  "$@" >"${out:-/dev/null}"
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

# Sourced by the comparison benches: wall microseconds of one run of a command,
# its output to $out (default /dev/null). With fresh=1, $out is removed before
# each run, outside the time: written over, an earlier report's pages would be
# dropped inside the time, and what that costs depends on which program wrote them.
wall() {
  local start end
  if [ "${fresh:-0}" = 1 ] && [ -f "$out" ]; then rm -f "$out"; fi  # a regular file only, never a device
  start=$(date +%s%N)
  "$@" >"${out:-/dev/null}"
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

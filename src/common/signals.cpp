#include "common/signals.hpp"

#include "common/runtime_error.hpp"

namespace quorvane::common {

volatile std::sig_atomic_t PendingEndSignal = 0;

void EndIfSignalled() {
  if (PendingEndSignal != 0) [[unlikely]]
    EndProgram(128 + PendingEndSignal);
}

}  // namespace quorvane::common

#pragma once
// Signals that end the program. The handlers only note the signal; every wait
// and every report run looks here, so the program ends at once in every state.

#include <csignal>

namespace quorvane::common {

// 0, or the number of the ending signal that has arrived (SIGINT, SIGTERM, ...).
extern volatile std::sig_atomic_t PendingEndSignal;

// Ends the program with status 128 + the signal when one has arrived.
void EndIfSignalled();

}  // namespace quorvane::common

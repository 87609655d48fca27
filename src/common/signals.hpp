#pragma once
// Signals that end the program. The handlers only note the signal; every wait
// and every report run looks here, so the program ends at once in every state.

#include <csignal>

namespace quorvane::common {

// 0, or the number of the signal that has arrived and not yet been acted on: an
// ending signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT), or SIGTSTP for a stop asked
// at the keyboard. An ending signal always replaces a pending stop, never the
// other way round, so one load tells whether anything is to be done.
extern volatile std::sig_atomic_t PendingEndSignal;

// The slow path of EndIfSignalled: ends the program with status 128 + the
// signal, or for a pending stop calls the suspend hook and returns once the
// program is continued.
void ActOnPendingSignal();

// Ends the program with status 128 + the signal when one has arrived; a pending
// stop suspends the program here instead and returns after it is continued.
inline void EndIfSignalled() {
  if (PendingEndSignal != 0) [[unlikely]]
    ActOnPendingSignal();
}

// What a stop asked at the keyboard does: the terminal installs a hook that
// gives the terminal back, stops the program and redraws once continued.
void SetSuspendHook(void (*hook)());

// For signal handlers: notes an ending signal, or a stop unless an ending
// signal is already waiting.
void NoteSignal(int signal);

// The signals that the handlers above note; a handler runs with all of them
// blocked, so two notes never interleave.
void AddNotedSignals(sigset_t& set);

// For a run without a terminal (a batch report): handlers that note the ending
// signals, without restarting what they interrupt, so the run ends between two
// items with what it has written and status 128 + the signal.
void NoteEndingSignals();

// Writes to a closed pipe and past a file-size limit fail with an error number
// (reported like any failed write) instead of killing the program.
void IgnoreWriteFaultSignals();

}  // namespace quorvane::common

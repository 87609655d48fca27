#include "common/signals.hpp"

#include "common/runtime_error.hpp"

namespace quorvane::common {

volatile std::sig_atomic_t PendingEndSignal = 0;

namespace {
void (*SuspendHook)() = nullptr;
}

void SetSuspendHook(void (*hook)()) { SuspendHook = hook; }

void NoteSignal(int signal) {
  if (signal != SIGTSTP || PendingEndSignal == 0) PendingEndSignal = signal;
}

void AddNotedSignals(sigset_t& set) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&set, signal);
}

void ActOnPendingSignal() {
  if (PendingEndSignal == SIGTSTP) {
    // Cleared with the handlers held off, so an ending signal that comes now
    // is kept and acted on after the stop.
    sigset_t noted, old;
    sigemptyset(&noted);
    AddNotedSignals(noted);
    sigprocmask(SIG_BLOCK, &noted, &old);
    if (PendingEndSignal == SIGTSTP) PendingEndSignal = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (SuspendHook != nullptr) SuspendHook();
  }
  if (PendingEndSignal != 0 && PendingEndSignal != SIGTSTP) EndProgram(128 + PendingEndSignal);
}

void NoteEndingSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  AddNotedSignals(action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a write that waits for its reader must return
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

void IgnoreWriteFaultSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace quorvane::common

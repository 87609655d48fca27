#pragma once
// Ending the program: the run-time error report and a plain end with a status.
// Both unwind to main as exceptions, so the terminal is restored on the way out
// before anything is printed.

#include <string>
#include <string_view>

namespace quorvane::common {

// The program ends with this exit status; Message (if any) is shown once the
// terminal is restored.
struct ProgramEnd {
  int Status = 0;
  std::string Message;
};

// "Runtime error N at LOCATION." with exit status N.
[[noreturn]] void RaiseRuntimeError(int number, std::string_view location);

[[noreturn]] void EndProgram(int status);

// Error number of the system call that just failed (errno), never 0.
int SystemErrorNumber();

}  // namespace quorvane::common

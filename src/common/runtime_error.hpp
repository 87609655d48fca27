#pragma once
// Ending the program: the run-time error report and a plain end with a status.
// Both unwind to main as exceptions, so the terminal is restored on the way out
// before anything is printed.

#include <string>
#include <string_view>
#include <utility>

namespace quorvane::common {

// The program's own run-time error numbers; failures of the system keep the
// system's error number (errno), as "Runtime error 2" for a missing file.
enum ErrorNumber : int {
  NoTerminalError = 25,      // the terminal cannot be used
  InvalidNumberError = 106,  // a number of the wrong form, in the data file or typed
  InvalidRealError = 207,    // a value beyond what can be rounded to 32 bits
};

// Exit statuses that are no run-time error.
enum ExitStatus : int {
  UsageStatus = 64,      // the command line cannot be carried out
  WorthlessStatus = 65,  // no item the switches allow is worth anything: a report would never end
  InternalStatus = 70,   // a fault of the program itself
};

// The program ends with this exit status; Message (if any) is shown once the
// terminal is restored.
struct ProgramEnd {
  ProgramEnd(int status, std::string message) : Status(status), Message(std::move(message)) {}

  int Status = 0;
  std::string Message;
  // Where a run-time error happened: "file:line", a file's or a device's name.
  std::string Location;
  // Shown on the line after Message in every mode (where a file was looked for).
  std::string Hint;
  // What the reader expected and what it found, for the table author: --check
  // shows it after Message.
  std::string Detail;
};

// "Runtime error N at LOCATION." with exit status N, and the reader's detail if
// given (see ProgramEnd::Detail). The message shows the location escaped
// (common::Escaped), as every message shows a path; Location keeps its bytes.
[[noreturn]] void RaiseRuntimeError(int number, std::string_view location, std::string detail = {});

[[noreturn]] void EndProgram(int status);

// Error number of the system call that just failed (errno), never 0.
int SystemErrorNumber();

}  // namespace quorvane::common

#pragma once
// The menu and `quorvane serve` are programs of their own, which quorvane starts
// in its place once it has read the command line: only the menu's program loads
// ncursesw, only the server's the HTTP library and the TLS and compression
// libraries of Debian's build of it, so that a batch run starts with none of them.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/build_info.hpp"
#include "shell/options.hpp"

namespace quorvane::shell {

struct HelperProgram {
  std::string_view Name;  // its file's name
  std::string_view Use;   // what runs it, for the message when it is missing
};
inline constexpr HelperProgram MenuProgram{common::MenuProgramName, "the menu"};
inline constexpr HelperProgram ServerProgram{common::ServerProgramName, "quorvane serve"};

// Where a program is looked for, in this order: beside the running program (the
// build tree), then where an install puts it (its libexec folder, found from the
// running program's folder). Both come from the running program's own path, never
// from the PATH, the environment or the current folder.
std::vector<std::string> ProgramPlaces(std::string_view name);

// Replaces this process with the first of the program's places, given the same
// arguments. When there is none, the program ends with run-time error 2 and a
// line that names the folders looked in; one that is there but cannot be run
// ends it with the system's error.
[[noreturn]] void StartProgram(const HelperProgram& program, const std::vector<std::string>& arguments);

// True when standard input and output are both terminals, as the menu needs.
bool HaveTerminal();

// What `run` does with a command line, given the arguments it was read from.
using ProgramRun = int (*)(const CommandLine& line, const std::vector<std::string>& arguments);

// The whole of each program's main: the standard descriptors opened and write
// faults made errors before anything else, the command line read and handed to
// `run`, and every ending reported: a usage error on standard error (exit status
// 64), the end of the program with its message on `messages` (the menu's is shown
// on the console), a fault of the program itself (70). `restore`, when given,
// gives the terminal back before anything is printed.
int RunProgram(int argc, char** argv, ProgramRun run, void (*restore)(), std::FILE* messages);

}  // namespace quorvane::shell

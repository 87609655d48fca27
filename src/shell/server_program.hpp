#pragma once
// `quorvane serve` runs a program of its own, so that only it loads the HTTP
// library and the TLS and compression libraries that Debian's build of it needs:
// every other run starts without them.

#include <string>
#include <vector>

namespace quorvane::shell {

// Where the server program is looked for, in this order: beside the running
// program (the build tree), then where an install puts it (its libexec folder,
// found from the program's own folder). Both come from the running program's own
// path, never from the PATH, the environment or the current folder.
std::vector<std::string> ServerProgramPlaces();

// Replaces this process with the first server program of ServerProgramPlaces,
// given the same arguments (`serve` and its options). When there is none, the
// program ends with run-time error 2 naming the places it looked in.
[[noreturn]] void StartServerProgram(const std::vector<std::string>& arguments);

}  // namespace quorvane::shell

#include "common/runtime_error.hpp"

#include <cerrno>

namespace quorvane::common {

void RaiseRuntimeError(int number, std::string_view location) {
  throw ProgramEnd{number, "Runtime error " + std::to_string(number) + " at " + std::string(location) + "."};
}

void EndProgram(int status) { throw ProgramEnd{status, {}}; }

int SystemErrorNumber() { return errno != 0 ? errno : EIO; }

}  // namespace quorvane::common

#include "common/runtime_error.hpp"

#include <cerrno>

namespace quorvane::common {

void RaiseRuntimeError(int number, std::string_view location, std::string detail) {
  ProgramEnd end{number, "Runtime error " + std::to_string(number) + " at " + std::string(location) + "."};
  end.Location = location;
  end.Detail = std::move(detail);
  throw end;
}

void EndProgram(int status) { throw ProgramEnd{status, {}}; }

int SystemErrorNumber() { return errno != 0 ? errno : EIO; }

}  // namespace quorvane::common

#include "common/runtime_error.hpp"

#include <cerrno>

#include "common/quoting.hpp"

namespace quorvane::common {

void RaiseRuntimeError(int number, std::string_view location, std::string detail) {
  // The location is often a path: shown escaped, kept as it is.
  ProgramEnd end{number, "Runtime error " + std::to_string(number) + " at " + Escaped(location) + "."};
  end.Location = location;
  end.Detail = std::move(detail);
  throw end;
}

void EndProgram(int status) { throw ProgramEnd{status, {}}; }

int SystemErrorNumber() { return errno != 0 ? errno : EIO; }

}  // namespace quorvane::common

// The standard descriptors at start-up: each that is closed is opened on /dev/null, in
// the direction it is used, and one that is open is left as it is.
#include "common/descriptors.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace quorvane {
namespace {

struct Closed {
  const char* name;
  std::vector<int> fds;  // closed before the call
};

void PrintTo(const Closed& c, std::ostream* os) { *os << c.name; }

class ClosedStandardDescriptors : public ::testing::TestWithParam<Closed> {};

// In a child, so that the test's own descriptors stay as they are. Its exit status
// says what went wrong: 0 is all well.
int InChild(const std::vector<int>& closed) {
  const pid_t pid = fork();
  if (pid == 0) {
    struct stat null {};
    struct stat before[3] = {};
    if (stat("/dev/null", &null) != 0) _exit(10);
    for (int fd = 0; fd < 3; ++fd) fstat(fd, &before[fd]);
    for (const int fd : closed) close(fd);
    common::OpenClosedStandardDescriptors();
    for (int fd = 0; fd < 3; ++fd) {
      struct stat now {};
      if (fstat(fd, &now) != 0) _exit(20 + fd);  // still closed
      const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
      if (wasClosed) {
        if (now.st_rdev != null.st_rdev || !S_ISCHR(now.st_mode)) _exit(30 + fd);  // not /dev/null
        const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
        if (mode != (fd == 0 ? O_RDONLY : O_WRONLY)) _exit(40 + fd);
      } else if (now.st_ino != before[fd].st_ino || now.st_dev != before[fd].st_dev) {
        _exit(50 + fd);  // an open one was replaced
      }
    }
    // The next file opened takes a number above the standard three.
    const int next = open("/dev/null", O_RDONLY);
    _exit(next > 2 ? 0 : 60);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_P(ClosedStandardDescriptors, AreOpenedOnDevNull) { EXPECT_EQ(InChild(GetParam().fds), 0); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedStandardDescriptors, ::testing::Values(
    Closed{"None",           {}},
    Closed{"Input",          {0}},
    Closed{"Output",         {1}},
    Closed{"Error",          {2}},
    Closed{"InputAndError",  {0, 2}},
    Closed{"OutputAndError", {1, 2}},
    Closed{"All",            {0, 1, 2}}),
    [](const ::testing::TestParamInfo<Closed>& param) { return std::string(param.param.name); });
// clang-format on

}  // namespace
}  // namespace quorvane

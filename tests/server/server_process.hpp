// `quorvane serve` as a test starts it: on a free port of 127.0.0.1, its start-up
// line read back for the port, stopped by a signal at the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::server_test {

using namespace std::chrono_literals;

class ServerProcess {
 public:
  // `quorvane serve --port 0` with the shipped tables, then `args` (a --data
  // among them names other tables).
  explicit ServerProcess(std::vector<std::string> args = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool Started() const { return port_ != 0; }
  int Port() const { return port_; }
  const std::string& StartLine() const { return startLine_; }
  pid_t Pid() const { return pid_; }

  // Sends the signal and waits for the end; the exit status (128 + signal when
  // killed by one), or nothing when it did not end in time.
  std::optional<int> Stop(int signal, std::chrono::milliseconds timeout = 10s);
  // What the server wrote on standard error so far.
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string startLine_;
  std::string errPath_;
};

struct HttpReply {
  int status = 0;    // 0: no answer
  std::string head;  // the status line and the headers, as sent
  std::string body;
  // The value of a header (name in any letter case), or empty.
  std::string Header(std::string_view name) const;
};

// Sends `request` as it is to 127.0.0.1:port and reads until the server closes the
// connection or `timeout` passes. With `between`, the first `split` bytes are sent,
// then `between` is called, then the rest is sent.
HttpReply Exchange(int port, std::string_view request, std::chrono::milliseconds timeout = 10s, std::size_t split = 0,
                   const std::function<void()>& between = {});
// GET of a path ("/api/report?count=3"), Host localhost:port, one request a connection.
HttpReply Get(int port, std::string_view target);

}  // namespace quorvane::server_test

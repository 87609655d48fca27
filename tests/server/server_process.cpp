/*
 * Runs the server as a child process and talks to it over plain sockets. The constructor forks,
 * executes the binary and reads the child's standard output until the start-up line is whole; the
 * port parsed from that line is what callers hand to Exchange and Get. Standard error goes to a
 * temporary file, which Errors rereads and the destructor unlinks. pid_ is above 0 only while
 * there is a child still to reap.
 */
#include "server_process.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace quorvane::server_test {
namespace {

using Clock = std::chrono::steady_clock;

// Maps a wait status as a shell does: exit 3 gives 3, death by SIGKILL (9) gives 137.
int DecodeStatus(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> args) {
  // These go before the caller's arguments, so an option given again there stands later on the
  // command line.
  args.insert(args.begin(), {QUORVANE_BINARY, "serve", "--port", "0", "--data", QUORVANE_DATA_FILE});
  std::vector<char*> argv;
  // argv points into the strings of args, which must not change from here until execv.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char pattern[] = "/tmp/quorvane-serve-err.XXXXXX";
  const int err = mkstemp(pattern);
  errPath_ = pattern;
  int out[2];
  // port_ is still 0 here, so Started() reports the failure.
  if (err < 0 || pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    dup2(err, 2);
    close(out[0]);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and stream buffers copied from the test process.
    _exit(127);
  }
  // With this write end open, read would never see end of file after the child dies.
  close(out[1]);
  close(err);
  // The start-up line, which says the port: "quorvane: serving http://127.0.0.1:PORT/; ..."
  const auto deadline = Clock::now() + 10s;
  while (Clock::now() < deadline && startLine_.find('\n') == std::string::npos) {
    pollfd ready{.fd = out[0], .events = POLLIN, .revents = 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char chunk[256];
    const ssize_t got = read(out[0], chunk, sizeof chunk);
    if (got <= 0) break;
    startLine_.append(chunk, static_cast<std::size_t>(got));
  }
  close(out[0]);
  const std::size_t at = startLine_.find("127.0.0.1:");
  // The text found is 10 characters long; atoi reads the digits after it and stops at the slash.
  if (at != std::string::npos) port_ = std::atoi(startLine_.c_str() + at + 10);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) Stop(SIGKILL);
  if (!errPath_.empty()) unlink(errPath_.c_str());
}

std::optional<int> ServerProcess::Stop(int signal, std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  kill(pid_, signal);
  const auto deadline = Clock::now() + timeout;
  int wstatus = 0;
  while (Clock::now() < deadline) {
    if (waitpid(pid_, &wstatus, WNOHANG) == pid_) {
      // Once reaped, the number may pass to another process, so it must not be signalled again.
      pid_ = -1;
      return DecodeStatus(wstatus);
    }
    std::this_thread::sleep_for(10ms);
  }
  // Out of time: SIGKILL cannot be caught, and the blocking wait then leaves no zombie.
  kill(pid_, SIGKILL);
  waitpid(pid_, &wstatus, 0);
  pid_ = -1;
  return std::nullopt;
}

std::string ServerProcess::Errors() const {
  std::ifstream in(errPath_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string HttpReply::Header(std::string_view name) const {
  std::istringstream lines(head);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || !SameLetters(std::string_view(line).substr(0, colon), name)) continue;
    const std::size_t start = line.find_first_not_of(' ', colon + 1);
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "";
}

HttpReply Exchange(int port, std::string_view request, std::chrono::milliseconds timeout, std::size_t split,
                   const std::function<void()>& between) {
  HttpReply reply;
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (sock < 0 || connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (sock >= 0) close(sock);
    return reply;
  }
  // send may take only part of the bytes, so it is repeated; MSG_NOSIGNAL turns a closed peer into
  // an error instead of a SIGPIPE that would end the test program.
  const auto sendAll = [sock](std::string_view bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t put = send(sock, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) break;
      sent += static_cast<std::size_t>(put);
    }
  };
  if (between) {
    sendAll(request.substr(0, split));
    between();
    sendAll(request.substr(split));
  } else {
    sendAll(request);
  }
  std::string received;
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pollfd ready{.fd = sock, .events = POLLIN, .revents = 0};
    if (poll(&ready, 1, 50) <= 0) continue;
    char chunk[65536];
    const ssize_t got = recv(sock, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    received.append(chunk, static_cast<std::size_t>(got));
  }
  close(sock);
  const std::size_t end = received.find("\r\n\r\n");
  // Without a whole head the reply keeps status 0, even when some bytes came.
  if (!received.starts_with("HTTP/1.1 ") || end == std::string::npos) return reply;
  reply.status = std::atoi(received.c_str() + 9);
  // end + 2 keeps the last header's line ending; end + 4 skips the blank line as well.
  reply.head = received.substr(0, end + 2);
  reply.body = received.substr(end + 4);
  return reply;
}

HttpReply Get(int port, std::string_view target) {
  return Exchange(port, "GET " + std::string(target) + " HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                            "\r\nConnection: close\r\n\r\n");
}

}  // namespace quorvane::server_test

#include "server/http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "server/page.hpp"

namespace quorvane::server {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// On every response, the page's and the API's alike.
const httplib::Headers SafetyHeaders = {
    {"Content-Security-Policy", "default-src 'self'"},
    {"X-Content-Type-Options",  "nosniff"           },
};

std::string_view ContentTypeOfFile(std::string_view name) {
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  if (name.ends_with(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool IsIpAddress(const std::string& text) {
  unsigned char bytes[sizeof(in6_addr)];
  return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

// A response written by hand, before or instead of httplib's: its connection then closes.
std::string HandResponse(int status, std::string_view reason, std::string_view message, std::string_view extra = {}) {
  const std::string body = ErrorJson(message);
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& [name, value] : SafetyHeaders) text += name + ": " + value + "\r\n";
  text += extra;
  text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\nConnection: close\r\n\r\n" + body;
  return text;
}

// One connection as httplib reads and writes it. The head of each request is
// read here first, within the limits, so that httplib parses only a whole head
// that arrived in time; the response is gathered and sent with one write where
// it fits.
class Connection final : public httplib::Stream {
 public:
  Connection(int fd, const HttpLimits& limits) : fd_(fd), limits_(limits) {}

  enum class Head { Ready, Closed, TooLarge, Slow };

  // The next request's head; keepWaiting says whether to go on waiting for its
  // first byte (not once the server stops, or others are waiting for a thread).
  Head ReadHead(const std::function<bool()>& keepWaiting) {
    in_.erase(0, start_);
    start_ = 0;
    headEnd_ = 0;
    std::size_t scanned = 0, lineStart = 0;
    const Clock::time_point idleEnd = Clock::now() + milliseconds(limits_.IdleMilliseconds);
    std::optional<Clock::time_point> headEnd;
    for (;;) {
      // Each line within its limit, and the blank line that ends the head.
      for (; scanned < in_.size(); ++scanned) {
        if (in_[scanned] != '\n') continue;
        const std::size_t length = scanned - lineStart - (scanned > lineStart && in_[scanned - 1] == '\r' ? 1 : 0);
        if (length > limits_.LineBytes) return Head::TooLarge;
        lineStart = scanned + 1;
        if (length == 0) {
          headEnd_ = lineStart;
          return Head::Ready;
        }
      }
      if (in_.size() - lineStart > limits_.LineBytes || in_.size() > limits_.HeadBytes) return Head::TooLarge;
      if (!in_.empty() && !headEnd) headEnd = Clock::now() + milliseconds(limits_.HeadMilliseconds);
      const Clock::time_point end = headEnd ? *headEnd : idleEnd;
      const Clock::time_point now = Clock::now();
      if (now >= end) return in_.empty() ? Head::Closed : Head::Slow;
      // In short slices, so that a stop or a queue is seen while waiting.
      const auto left = std::chrono::duration_cast<milliseconds>(end - now).count();
      pollfd ready{.fd = fd_, .events = POLLIN, .revents = 0};
      const int polled = poll(&ready, 1, static_cast<int>(std::min<long long>(left, 100)));
      if (polled < 0 && errno != EINTR) return Head::Closed;
      if (polled <= 0) {
        if (in_.empty() && !keepWaiting()) return Head::Closed;
        continue;
      }
      char chunk[4096];
      const ssize_t got = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return Head::Closed;
      if (got > 0) in_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  std::string_view HeadText() const { return std::string_view(in_).substr(start_, headEnd_ - start_); }

  // The method, and whether a body follows the head: a body is never read, so its
  // connection cannot carry another request.
  std::string_view Method() const {
    const std::string_view head = HeadText();
    return head.substr(0, head.find(' '));
  }
  bool HasBody() const {
    const std::string_view head = HeadText();
    for (std::size_t at = head.find('\n'); at != std::string_view::npos; at = head.find('\n', at + 1)) {
      const std::string_view line = head.substr(at + 1);
      for (const std::string_view name : {"transfer-encoding:", "content-length:"}) {
        if (line.size() < name.size() || !SameLetters(line.substr(0, name.size()), name)) continue;
        const std::string_view value = line.substr(name.size(), line.find('\r') - name.size());
        if (name[0] == 't' || value.find_first_not_of(" \t0") != std::string_view::npos) return true;
      }
    }
    return false;
  }

  // After httplib has read the head: the next request starts behind it.
  void EndRequest() { start_ = headEnd_; }

  // Writes what is gathered; false once a write fails or makes no progress in time.
  bool Flush() {
    std::size_t sent = 0;
    while (!failed_ && sent < out_.size()) {
      pollfd ready{.fd = fd_, .events = POLLOUT, .revents = 0};
      const int polled = poll(&ready, 1, limits_.WriteMilliseconds);
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) {
        failed_ = true;
        break;
      }
      const ssize_t put = send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (put <= 0) failed_ = true;
      if (put > 0) sent += static_cast<std::size_t>(put);
    }
    out_.clear();
    return !failed_;
  }

  bool WriteNow(std::string_view text) {
    out_.append(text);
    return Flush();
  }

  // httplib's side. It reads only the head, which is here already.
  bool is_readable() const override { return start_ < headEnd_; }
  bool is_writable() const override { return !failed_; }
  ssize_t read(char* ptr, size_t size) override {
    const std::size_t n = std::min(size, headEnd_ - start_);
    std::copy_n(in_.data() + start_, n, ptr);
    start_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (failed_) return -1;
    out_.append(ptr, size);
    if (out_.size() >= (std::size_t{1} << 16) && !Flush()) return -1;
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(getsockname, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  void AddressOf(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ip.clear();
    port = -1;
    if (name(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
      inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
      inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  int fd_;
  const HttpLimits& limits_;
  std::string in_;  // bytes received; from start_ on not yet handed to httplib
  std::size_t start_ = 0;
  std::size_t headEnd_ = 0;  // the end of the request's head in in_
  std::string out_;
  bool failed_ = false;
};

// httplib's pool of threads, counting the connections that wait for one: an
// idle kept-alive connection gives its thread up to them.
class CountingPool final : public httplib::TaskQueue {
 public:
  CountingPool(std::size_t threads, std::atomic<int>& waiting) : pool_(threads), waiting_(waiting) {}
  void enqueue(std::function<void()> task) override {
    ++waiting_;
    pool_.enqueue([this, task = std::move(task)] {
      --waiting_;
      task();
    });
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  httplib::ThreadPool pool_;
  std::atomic<int>& waiting_;
};

}  // namespace

class HttpServer::Impl final : public httplib::Server {
 public:
  Impl(Api& api, std::string bindAddress, HttpLimits limits)
      : api_(api), bindAddress_(std::move(bindAddress)), limits_(limits) {
    const std::size_t threads = limits_.Threads > 0 ? static_cast<std::size_t>(limits_.Threads)
                                                    : std::max(16u, 2 * std::thread::hardware_concurrency());
    new_task_queue = [this, threads] { return new CountingPool(threads, waiting_); };
    // Only SO_REUSEADDR: with httplib's SO_REUSEPORT a second server could take
    // the same port and half of its connections.
    set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_default_headers(SafetyHeaders);
    // What httplib's Keep-Alive header tells the client; the loop below keeps to it.
    set_keep_alive_max_count(static_cast<std::size_t>(limits_.RequestsPerConnection));
    set_keep_alive_timeout(std::max(1, limits_.IdleMilliseconds / 1000));
    set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      if (HostAllowed(request)) return HandlerResponse::Unhandled;
      Answer(response, ErrorReply(421, "this server answers to localhost and " + bindAddress_ + " only"));
      return HandlerResponse::Handled;
    });
    for (const PageFile& file : PageFiles()) {
      // Appended, not "/" + name: g++ 12 at -O3 warns falsely (-Wrestrict) on that.
      std::string path = "/";
      if (file.Name != "index.html") path += file.Name;
      Get(path, [file](const httplib::Request&, httplib::Response& response) {
        response.set_content(file.Bytes.data(), file.Bytes.size(), std::string(ContentTypeOfFile(file.Name)));
        response.set_header("Cache-Control", "no-cache");
      });
    }
    Get("/api/.*", [this](const httplib::Request& request, httplib::Response& response) {
      Query query(request.params.begin(), request.params.end());
      std::optional<Reply> reply = api_.Answer(request.path, query);
      Answer(response, reply ? std::move(*reply) : NotFound(request.path));
      response.set_header("Cache-Control", "no-store");
    });
    set_error_handler([](const httplib::Request& request, httplib::Response& response) {
      if (response.status == 404 && response.body.empty()) Answer(response, NotFound(request.path));
    });
  }

  int Bind(std::uint16_t port) {
    errno = 0;
    const bool bound = port == 0 ? bind_to_any_port(bindAddress_) > 0 : bind_to_port(bindAddress_, port);
    if (!bound) return errno != 0 ? errno : EADDRNOTAVAIL;
    // httplib's backlog of 5 would drop a burst of connections for a second.
    ::listen(svr_sock_, 256);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(svr_sock_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port
                                                : reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return 0;
  }

  std::uint16_t Port() const { return port_; }

 private:
  // False once stopped: httplib's is_running stays true until every connection has ended.
  bool Listening() const { return svr_sock_ != INVALID_SOCKET; }

  static Reply NotFound(std::string_view path) { return ErrorReply(404, "no such page: " + std::string(path)); }

  static void Answer(httplib::Response& response, Reply reply) {
    response.status = reply.Status;
    response.body = std::move(reply.Body);
    response.set_header("Content-Type", reply.ContentType);
    if (reply.Seed) response.set_header("X-Quorvane-Seed", std::to_string(*reply.Seed));
  }

  // localhost or the bound address, with this port or none; on a server bound
  // to every network, any address written as one. A name that points at this
  // machine from elsewhere (DNS rebinding) is neither.
  bool HostAllowed(const httplib::Request& request) const {
    if (request.get_header_value_count("Host") != 1) return false;
    std::string host = request.get_header_value("Host");
    std::string port;
    if (host.starts_with('[')) {
      const std::size_t close = host.find(']');
      if (close == std::string::npos) return false;
      port = host.substr(close + 1);
      host = host.substr(1, close - 1);
      if (!port.empty() && !port.starts_with(':')) return false;
      if (!port.empty()) port.erase(0, 1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string::npos) {
      port = host.substr(colon + 1);
      host.resize(colon);
    }
    if (!port.empty() && port != std::to_string(port_)) return false;
    if (SameLetters(host, "localhost") || host == bindAddress_) return true;
    const bool everyNetwork = bindAddress_ == "0.0.0.0" || bindAddress_ == "::";
    return everyNetwork && IsIpAddress(host);
  }

  bool process_and_close_socket(socket_t sock) override {
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    Connection connection(sock, limits_);
    for (int served = 0; served < limits_.RequestsPerConnection; ++served) {
      const auto keepWaiting = [this, served] { return Listening() && (served == 0 || waiting_ == 0); };
      const Connection::Head head = connection.ReadHead(keepWaiting);
      if (head == Connection::Head::TooLarge) {
        connection.WriteNow(HandResponse(431, "Request Header Fields Too Large",
                                         "a request line or header is longer than " +
                                             std::to_string(limits_.LineBytes) + " bytes, or the head than " +
                                             std::to_string(limits_.HeadBytes)));
        break;
      }
      if (head == Connection::Head::Slow) {
        connection.WriteNow(HandResponse(408, "Request Timeout", "the request did not arrive in time"));
        break;
      }
      if (head != Connection::Head::Ready) break;
      if (connection.Method() != "GET") {
        connection.WriteNow(HandResponse(405, "Method Not Allowed", "only GET is served", "Allow: GET\r\n"));
        break;
      }
      const bool last = served + 1 == limits_.RequestsPerConnection || !Listening() || connection.HasBody();
      bool closed = false;
      const bool written = process_request(connection, last, closed, nullptr);
      connection.EndRequest();
      if (!connection.Flush() || !written || closed || last) break;
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return true;
  }

  Api& api_;
  std::string bindAddress_;
  HttpLimits limits_;
  std::uint16_t port_ = 0;
  std::atomic<int> waiting_{0};
};

HttpServer::HttpServer(Api& api, std::string bindAddress, HttpLimits limits)
    : impl_(std::make_unique<Impl>(api, std::move(bindAddress), limits)) {}
HttpServer::~HttpServer() = default;

int HttpServer::Bind(std::uint16_t port) { return impl_->Bind(port); }
std::uint16_t HttpServer::Port() const { return impl_->Port(); }
bool HttpServer::Serve() { return impl_->listen_after_bind(); }
void HttpServer::Stop() { impl_->stop(); }

}  // namespace quorvane::server

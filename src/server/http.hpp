#pragma once
// The HTTP side of `quorvane serve`: the page's files and the API on one
// listening socket, with the limits that keep a request from tying it up.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "server/api.hpp"

namespace quorvane::server {

// How long a request may take and how large its head may be.
struct HttpLimits {
  std::size_t LineBytes = 8192;     // the request line, or one header line
  std::size_t HeadBytes = 65536;    // the request line and every header
  int HeadMilliseconds = 5000;      // from a request's first byte to its blank line
  int IdleMilliseconds = 5000;      // a kept-alive connection waiting for its next request
  int WriteMilliseconds = 5000;     // a response's write making no progress
  int RequestsPerConnection = 100;  // then the connection is closed
  int Threads = 0;                  // connections served at once; 0: by the processors
};

class HttpServer {
 public:
  HttpServer(Api& api, std::string bindAddress, HttpLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the socket (port 0: any free port); the system's error number on failure, else 0.
  int Bind(std::uint16_t port);
  std::uint16_t Port() const;

  // Serves until Stop: the listener is closed, then the requests in hand are
  // finished before it returns. False if it could not listen.
  bool Serve();
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvane::server

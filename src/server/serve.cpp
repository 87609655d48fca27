#include "server/serve.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "common/runtime_error.hpp"
#include "common/sinks.hpp"
#include "server/api.hpp"
#include "server/http.hpp"
#include "tables/item_tables.hpp"

namespace quorvane::server {
namespace {

std::string UrlOf(const std::string& address, std::uint16_t port) {
  const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
  return "http://" + host + ":" + std::to_string(port) + "/";
}

// The machine's own addresses on its networks, as the players' phones would open them.
std::string NetworkUrls(std::uint16_t port) {
  std::string urls;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return urls;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if ((ntohl(v4->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    urls += (urls.empty() ? "" : ", ") + UrlOf(text, port);
  }
  freeifaddrs(list);
  return urls;
}

std::string StartLine(const std::string& address, std::uint16_t port) {
  if (address == "0.0.0.0" || address == "::") {
    const std::string urls = NetworkUrls(port);
    return "quorvane: serving " + UrlOf(address, port) +
           " on every network of this machine: anyone on them can reach it" + (urls.empty() ? "" : " (" + urls + ")") +
           "; Ctrl-C stops it\n";
  }
  return "quorvane: serving " + UrlOf(address, port) + "; Ctrl-C stops it\n";
}

}  // namespace

int Serve(const shell::CommandLine& line) {
  // The ending signals wait for a thread of their own, blocked in every other
  // (the server's threads inherit the mask), so that none cuts a report short.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, &before);

  tables::LoadItemTables();
  Api api(line.Serve.MaxItems);
  HttpServer http(api, line.Serve.BindAddress);
  if (const int error = http.Bind(line.Serve.Port)) {
    common::RaiseRuntimeError(error, UrlOf(line.Serve.BindAddress, line.Serve.Port));
  }
  common::WriteStandardOutput(StartLine(line.Serve.BindAddress, http.Port()));

  std::atomic<bool> done = false;
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&ending, &signal);
    // Again until serving has ended: a stop before the listening starts is not seen.
    while (!done) {
      http.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const bool served = http.Serve();
  done = true;
  pthread_kill(waiter.native_handle(), SIGTERM);  // the waiter may still be waiting
  waiter.join();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!served) common::RaiseRuntimeError(common::SystemErrorNumber(), UrlOf(line.Serve.BindAddress, http.Port()));
  return 0;
}

}  // namespace quorvane::server

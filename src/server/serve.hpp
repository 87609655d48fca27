#pragma once
// `quorvane serve`: the page and the API on the tables loaded at start.

#include "shell/options.hpp"

namespace quorvane::server {

// Loads the tables, listens where the line says and serves until Ctrl-C, a
// hang-up or SIGTERM; then the requests in hand are finished and it returns 0.
// A file that does not load, or an address that cannot be listened on, ends the
// program with its run-time error.
int Serve(const shell::CommandLine& line);

}  // namespace quorvane::server

#pragma once
// A listening TCP socket on 127.0.0.1 at a free port, for tests that play a BBS the door
// connects to.
//
//   int port = 0;
//   int listener = testenv::ListenLoopback(&port);   // -1 on failure; close it when done
#include <string>

namespace testenv {

int ListenLoopback(int* port);

// Every byte the socket fd has for us, reading on while more comes within waitMs of the last.
std::string ReadAvailable(int fd, int waitMs);

}  // namespace testenv

#pragma once
// A listening TCP socket on 127.0.0.1 at a free port, for tests that play a BBS the door
// connects to.
//
//   int port = 0;
//   int listener = testenv::ListenLoopback(&port);   // -1 on failure; close it when done
namespace testenv {

int ListenLoopback(int* port);

}  // namespace testenv

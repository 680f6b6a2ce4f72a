#pragma once
// Many telnet callers of one BBS stand-in at once, for the load tests and benchmarks: the
// stand-in (bbs_standin --quiet, one name for every caller, UTF-8) serves a door program from a
// BBS tree of its own, the callers connect over loopback, and every wait is bounded and polls
// the sockets. What a caller received is kept whole; the stand-in's report lines ("node N:
// exit code C") are read from its standard output.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct CrowdCaller {
  int fd = -1;
  int node = 0;           // from the stand-in's greeting, 0 until it came
  std::string seen;       // everything received
  size_t mark = 0;        // where FindAfterMark starts looking
};

class Crowd {
 public:
  Crowd() = default;
  ~Crowd();
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  // Starts standin (the program) for door in the tree root, with lines for nodes callers, each
  // caller named name (the stand-in adds " N" from node 2 on). False when it did not listen.
  bool Start(const std::string& standin, const std::string& root, const std::string& door,
             int nodes, const std::string& name);
  // Connects n callers; false when one could not connect.
  bool Connect(int n);
  // Reads what arrives on every socket and from the stand-in for ms milliseconds.
  void Pump(int ms);
  // Pumps until every caller's text after its mark holds marker; false after timeoutMs.
  bool WaitAll(std::string_view marker, int timeoutMs);
  // Pumps until the stand-in has reported an exit code for every caller; false after timeoutMs.
  bool WaitAllExited(int timeoutMs);
  // Moves every caller's mark to the end of what it has received.
  void MarkAll();
  void Send(size_t caller, std::string_view keys);
  // Stops the stand-in (SIGTERM, then SIGKILL if it will not end).
  void Stop();

  std::vector<CrowdCaller> callers;
  std::map<int, int> exitCodes;   // node -> the door's exit code
  std::string reports;            // the stand-in's standard output
  std::string callerName;

  // The name the stand-in gives the caller on node.
  std::string NameOf(int node) const;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
  int epoll_ = -1;
};

// The ten entries of a raptoets.sco file (name, score), best first; empty when it is no table.
struct TableEntry {
  std::string name;
  int32_t score = 0;
};
std::vector<TableEntry> ReadScoreTable(const std::string& path);

uint64_t SteadyMs();

}  // namespace testsupport

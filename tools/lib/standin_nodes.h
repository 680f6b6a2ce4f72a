#pragma once
// The stand-in's BBS tree: one RemoteAccess system directory shared by every node
// (root/system: CONFIG.RA marking a multi-line system, MODEM.RA, the language and limits files,
// USERON.BBS with one record per node, the log RA.LOG) and a directory per node
// (root/node<N>: the caller's EXITINFO.BBS and DORINFO1.DEF), where the door is started.
// The door's own files (raptoets.dat, raptoets.sco) stay beside its program. Nothing here is
// part of the door.
#include <cstdint>
#include <string>
#include <vector>

#include <bixo/door/core/ra_records.h>

namespace tools {

struct CallerSetup {
  std::string name = "Caller";    // UserName (and handle)
  std::string location = "Telnet";
  int node = 1;
  uint16_t baud = 38400;          // never 0: a caller on the line
  bool ansi = true;               // UserAttributes1 bit 3
  bool avatar = false;            // UserAttributes2 bit 1
  uint16_t timeLeft = 60;         // minutes
  uint16_t security = 100;
  int comPort = 1;                // DORINFO1.DEF's fourth line: COM<n>
};

// Absolute paths in the tree (with a trailing slash).
std::string SystemDir(const std::string& root);
std::string NodeDir(const std::string& root, int node);
std::string LogPath(const std::string& root);

// Writes the system directory (created when missing); false on error.
bool LayOutSystem(const std::string& root);
// Writes the node's directory with the caller's drop files and the node's USERON.BBS record.
bool LayOutNode(const std::string& root, const CallerSetup& caller);
// Empties the node's USERON.BBS record (the caller has left).
void ClearUserOn(const std::string& root, int node);
// Whether a node other than this one has a caller of that name in USERON.BBS. The door finds
// its node by the caller's name there, so two callers of one name would share a node.
bool NameOnline(const std::string& root, const std::string& name, int exceptNode);
// Puts the caller's name on the node's USERON.BBS record unless another node has it; the look
// and the write hold an exclusive lock on the file, so two sessions asking at once never both
// get one name. False when the name is taken (or the file cannot be written).
bool ClaimName(const std::string& root, const CallerSetup& caller);

// The caller's session record as the stand-in writes it.
bixo::door::core::ExitInfoRecord MakeCallerExitInfo(const CallerSetup& caller);
// Reads a node's EXITINFO.BBS; false when it cannot be read whole.
bool ReadNodeExitInfo(const std::string& root, int node, bixo::door::core::ExitInfoRecord& out);

// The named fields that differ, as "Name old -> new", then any other changed bytes as
// "byte N old -> new" (at most a few).
std::vector<std::string> ExitInfoChanges(const bixo::door::core::ExitInfoRecord& before,
                                         const bixo::door::core::ExitInfoRecord& after);

}  // namespace tools

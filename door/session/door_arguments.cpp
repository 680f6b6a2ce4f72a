// The door's command line: the drop-file argument, and what is named in the log as not used.
#include "door/session/door_arguments.h"

#include <bixo/door/session/door_log.h>
#include <bixo/platform/files.h>

namespace bixo::door::session {

// Options (before "--", starting with "-" and more than "-" alone) are not used; of the other
// arguments a single one is the drop file, and of two or more none is (which would be a
// guess), so they are all not used.
DoorArguments ReadDoorArguments() {
  DoorArguments a;
  std::vector<std::string> paths;
  bool options = true;
  for (const std::string& arg : platform::ProgramArguments()) {
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (arg.empty()) continue;
    if (options && arg.size() > 1 && arg[0] == '-')
      a.unused.push_back(arg);
    else
      paths.push_back(arg);
  }
  if (paths.size() == 1)
    a.dropFile = paths[0];
  else
    a.unused.insert(a.unused.end(), paths.begin(), paths.end());
  return a;
}

// One line naming every argument the door does not use; each shows its first 60 characters,
// a control byte as "?", so the line stays one line of the log.
void LogUnusedArguments() {
  const std::vector<std::string> unused = ReadDoorArguments().unused;
  if (unused.empty()) return;
  std::string line = unused.size() == 1 ? "Argument not used:" : "Arguments not used:";
  for (const std::string& arg : unused) {
    line += ' ';
    for (char c : arg.substr(0, 60)) line += uint8_t(c) < 0x20 || c == 0x7f ? '?' : c;
  }
  WriteLog(line);
}

}  // namespace bixo::door::session

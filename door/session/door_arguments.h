#pragma once
// What of its command line a door can use: the one drop file (or the directory that holds it)
// it may be given, with "--" before it when the path starts with "-". Everything else (an
// option such as the node number of a RemoteAccess door line, "-N1", or two paths, of which
// neither is taken) is named in one log line and otherwise left alone, so a BBS's door line
// never stops the door.
//
// Data model: DoorArguments is the command line sorted into the drop-file argument and the
// arguments that are not used (the options first, in their order).
#include <string>
#include <vector>

namespace bixo::door::session {

struct DoorArguments {
  std::string dropFile;              // "" when none is given
  std::vector<std::string> unused;
};

// The program's arguments (platform::ProgramArguments) sorted as above.
DoorArguments ReadDoorArguments();
// Writes "Arguments not used: ..." to the log when there are any; DoorStart calls it once the
// log is known.
void LogUnusedArguments();

}  // namespace bixo::door::session

// RapToets: the standard options first (--help or --version on its own), then the modules
// start in their order (InitDoorProgram: end-of-program support, then the door library), then
// the game's main program.
#include <cstdio>

#include <bixo/door/session/door_lifecycle.h>
#include <bixo/util/command_line.h>
#include <bixo/version.h>
#include "game/program_flow.h"

namespace {

constexpr bixo::util::ProgramText kProgram{
    "raptoets", "raptoets [DROPFILE | DIRECTORY]",
    "RapToets 2000, a Dutch typing game: a door that a BBS starts for one caller.\n"
    "\n"
    "  DROPFILE    the session's DOOR32.SYS or DOOR.SYS\n"
    "  DIRECTORY   a directory that holds it\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Any other argument (a BBS's door line may pass one) is named in the log and not used.\n"
    "\n"
    "Without an argument the session comes from CONFIG.RA (in the current directory or\n"
    "in $RA), else from the drop file BIXO_DROPFILE names, else from a DOOR32.SYS or\n"
    "DOOR.SYS in the current directory. The line and the caller's character set come\n"
    "from BIXO_COM1 and BIXO_CHARSET; raptoets(6) describes every setting.\n",
    BIXO_VERSION};

}  // namespace

int main(int argc, char** argv) {
  bixo::util::CommandLineAnswer answer = bixo::util::AnswerDoorCommandLine({argv + 1, argv + argc}, kProgram);
  if (answer.done) {
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    return answer.code;
  }
  bixo::door::session::InitDoorProgram();
  game::RunRapToets();
}

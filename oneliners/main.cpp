// Oneliners: the standard options first (--help or --version on its own), then the door
// library starts, then the door.
#include <cstdio>

#include <bixo/door/session/door_lifecycle.h>
#include <bixo/util/command_line.h>
#include <bixo/version.h>
#include "oneliners/oneliners.h"

namespace {

// The members are views into string literals, which last for the whole run, so nothing here is
// copied or freed.
constexpr bixo::util::ProgramText kProgram{
    "oneliners", "oneliners [DROPFILE | DIRECTORY]",
    "The oneliners wall, a door: each caller reads the last lines that callers left and\n"
    "may leave one.\n"
    "\n"
    "  DROPFILE    the session's DOOR32.SYS or DOOR.SYS\n"
    "  DIRECTORY   a directory that holds it\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Any other argument (a BBS's door line may pass one) is named in the log and not used.\n"
    "\n"
    "The session is found as raptoets(6) describes, with the same settings.\n",
    BIXO_VERSION};

}  // namespace

int main(int argc, char** argv) {
  // The pointer pair is a range that skips the program's own name: "oneliners --help" gives a list
  // of one argument.
  bixo::util::CommandLineAnswer answer = bixo::util::AnswerDoorCommandLine({argv + 1, argv + argc}, kProgram);
  // Answered before the library starts, so --help needs no session or drop file; a drop file's
  // path leaves done false and goes on below.
  if (answer.done) {
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    return answer.code;
  }
  bixo::door::session::InitDoorProgram();
  // When this returns, main ends without a return statement, which in C++ means exit code 0.
  oneliners::RunOneliners();
}

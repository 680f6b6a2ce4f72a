// RapToets: the door library starts first, then the game's main program.
#include "door/session/door_lifecycle.h"
#include "game/program_flow.h"
#include "platform/exit.h"

int main() {
  platform::InstallEndOfProgram();
  door::session::InitDoorLibrary();
  game::RunRapToets();
}

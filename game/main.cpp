// RapToets: the modules start in their order (end-of-program support, the utilities' look at the
// screen and multitasker, the door library), then the game's main program.
#include <bixo/door/console/door_delay.h>
#include <bixo/door/session/door_lifecycle.h>
#include "game/program_flow.h"
#include <bixo/platform/exit.h>

int main() {
  platform::InstallEndOfProgram();
  door::console::DetectMultitasker();
  door::session::InitDoorLibrary();
  game::RunRapToets();
}

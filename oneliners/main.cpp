// Oneliners: the door library starts, then the door.
#include <bixo/door/session/door_lifecycle.h>
#include "oneliners/oneliners.h"

int main() {
  door::session::InitDoorProgram();
  oneliners::RunOneliners();
}

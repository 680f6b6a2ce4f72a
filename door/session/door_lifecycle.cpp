// Placeholder bodies; the module's owner replaces this file.
#include "door/session/door_lifecycle.h"
#include <cstdlib>
#include <type_traits>

namespace door::session {
void InitDoorLibrary() {}
void DoorStart() {}
void DetectBbs() {}
void DoorExitHandler() {}
void OpenRemoteLink() {}
}  // namespace door::session

#pragma once
// The line editor's settings as the library and its tests hold them: the one copy every
// DoorLineInput reads, set by doors through SetLineInputSettings.
#include <bixo/door/console/line_input.h>

namespace bixo::door::console {

extern LineInputOptions lineInput;  // the settings every DoorLineInput reads

}  // namespace bixo::door::console

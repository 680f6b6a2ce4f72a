#pragma once
// The body of the DOOR32.SYS and DOOR.SYS targets: the input as a drop file of that kind, read
// and checked as the door reads it, then put into the session record.
#include <cstddef>
#include <cstdint>

#include "door/session/drop_files.h"

namespace fuzz {

// Writes the input as NAME in the sandbox and checks how the door reads it as KIND.
void FuzzDropFile(bixo::door::session::DropFileKind kind, const char* name, const uint8_t* data,
                  size_t size);

}  // namespace fuzz

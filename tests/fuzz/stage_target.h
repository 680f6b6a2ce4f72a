#pragma once
// The body of the ANSI and AVATAR stage targets: the input written through the output channel
// in pieces of its own choosing, for a caller of the given graphics.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

// Writes the input in pieces and checks the window, the cursor and the stages after each.
void FuzzStages(Graphics graphics, const uint8_t* data, size_t size);

}  // namespace fuzz

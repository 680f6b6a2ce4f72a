// The ANSI stage: the caller's ANSI graphics written through the output channel in pieces
// of the input's choosing, drawn on the local screen.
#include "tests/fuzz/stage_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzStages(fuzz::Graphics::Ansi, data, size);
  return 0;
}

// DOOR32.SYS from the input, read and checked as the door reads it, then put into the session record.
#include "tests/fuzz/drop_file_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDropFile(bixo::door::session::DropFileKind::Door32Sys, "DOOR32.SYS", data, size);
  return 0;
}

// DORINFO1.DEF named on the command line from the input, read and checked as the door reads a
// drop-file session, then put into the session record.
#include "tests/fuzz/drop_file_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzDropFile(bixo::door::session::DropFileKind::DorInfo, "DORINFO1.DEF", data, size);
  return 0;
}

// USERON.BBS from the input: the door finds the caller's record by name (the input's own names
// often match, see the corpus) and rewrites it. Only that record's name, alias and city
// change; every other byte of the file, a partial record at the end included, stays.
#include <bixo/door/core/ra_records.h>
#include "door/session/node_files.h"
#include "tests/fuzz/fuzz_support.h"

using namespace bixo::door;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    fuzz::DoorTree t;
    const std::string before(reinterpret_cast<const char*>(data), size);
    t.Put("USERON.BBS", before);
    const int code = t.Run(true, [] { session::UpdateUserOn(); });
    FUZZ_CHECK(code == 0, std::to_string(code));
    const std::string after = fuzz::ReadFile(t.tree->Path("USERON.BBS"));
    FUZZ_CHECK(after.size() == before.size(), std::to_string(after.size()));
    const size_t rec = core::useron::kSize;
    const bool found = session::nodeFiles.UserOnFound;
    const size_t at = size_t(session::nodeFiles.UserOnIndex) * rec;
    if (found) FUZZ_CHECK(at + rec <= size, std::to_string(at));
    for (size_t i = 0; i < size; ++i) {
      if (found && i >= at && i < at + rec) {
        const size_t o = i - at;
        using namespace core::useron;
        auto in = [o](core::Field f) { return o >= f.offset && o < f.offset + f.Size(); };
        if (in(Name) || in(Alias) || in(City)) continue;
      }
      FUZZ_CHECK(after[i] == before[i], "USERON.BBS byte " + std::to_string(i) + " changed");
    }
    t.CheckExitInfoWrittenBack();
  }
  fuzz::CheckSandboxClean();
  return 0;
}

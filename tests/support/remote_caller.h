#pragma once
// A caller on the line for tests: a socket pair whose one end is handed to the door as COM1
// (BIXO_COM1=fd:N) while the test reads the caller's side of the other.
//
//   testenv::RemoteCaller caller;            // socket pair made, BIXO_COM1 set
//   ASSERT_TRUE(caller.StartDoor(bbs));      // a 2400 bit/s session on COM1, DoorStart run
//   caller.Available(), caller.ReadToHangUp(got), caller.HangUp()
//
// The destructor unsets BIXO_COM1, resets the door and closes both ends.
#include <string>

#include "tests/support/bbs_tree.h"

namespace testenv {

class RemoteCaller {
 public:
  RemoteCaller();
  ~RemoteCaller();
  RemoteCaller(const RemoteCaller&) = delete;
  RemoteCaller& operator=(const RemoteCaller&) = delete;

  // Makes bbs a remote session on COM1 (2400 bit/s), writes it, initialises the library, enters
  // the tree and runs DoorStart; true when DoorStart returned with the line open.
  bool StartDoor(BbsTree& bbs);
  // What the caller has received so far, without waiting.
  std::string Available();
  // Everything up to the door's hang-up; false when the line stays up (a bound, not a pause).
  bool ReadToHangUp(std::string& got);
  // The caller hangs up: the caller's end is closed.
  void HangUp();

 private:
  int caller_ = -1;
  int door_ = -1;
};

}  // namespace testenv

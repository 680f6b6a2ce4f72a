#pragma once
// The displays running now, as the library and its tests see them.
// Data model: FileDisplayActive is on while a display runs; FileDisplayPaging is the running
// display's paging flag, which nested displays take over; depth counts the displays open now.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <bixo/door/texts/file_display.h>

namespace bixo::door::texts {

// The displays running now.
struct FileDisplayState {
  bool FileDisplayActive = false;
  bool FileDisplayPaging = false;
  int depth = 0;
  int nestedShown = 0;     // files the outermost display has opened inside it
};

extern FileDisplayState fileDisplay;  // the displays running now
// Back to no display running (tests).
void ResetFileDisplay();

}  // namespace bixo::door::texts

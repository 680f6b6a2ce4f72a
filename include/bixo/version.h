#pragma once
// The version of the BIXO door library these headers belong to, for a door that needs to
// know at compile time (the installed CMake package and bixo.pc carry the same number). Every
// public header begins with the same check as this one, so a door built with an older C++
// standard than the headers need stops at the first of them with the reason.
#if !defined(__cplusplus) || (__cplusplus < 202002L && !defined(BIXO_OLD_STANDARD_SEEN))
#define BIXO_OLD_STANDARD_SEEN
#error "BIXO's headers need C++20: compile the door with -std=c++20 (pkg-config --cflags bixo gives it)"
#endif

// The whole version, major.minor.patch, as a string.
#define BIXO_VERSION "2.0.0"
// A major version changes when a door written for the previous one may no longer build.
#define BIXO_VERSION_MAJOR 2
// A minor version adds to the public headers without breaking a door.
#define BIXO_VERSION_MINOR 0
// A patch version mends faults only.
#define BIXO_VERSION_PATCH 0

#pragma once
// The version of the BIXO door library these headers belong to, for a door that needs to
// know at compile time (the installed CMake package and bixo.pc carry the same number).

// The whole version, major.minor.patch, as a string.
#define BIXO_VERSION "1.0.0"
// A major version changes when a door written for the previous one may no longer build.
#define BIXO_VERSION_MAJOR 1
// A minor version adds to the public headers without breaking a door.
#define BIXO_VERSION_MINOR 0
// A patch version mends faults only.
#define BIXO_VERSION_PATCH 0

// What the installer will make of a package that loads: the default folder and the names it derives
// from Setup.ini, computed by the installer's own code, and the payload contents it takes on
// trust (licence format, the programs' executable headers).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CabFile.h"

namespace cabtool {

// Assumed Program Files folder: the real one is known only on the target system.
constexpr const char kAssumedProgramFiles[] = "C:\\Program Files";

struct Findings {
    std::vector<std::string> names;     // "default folder: ...", "link name: ...", ...
    std::vector<std::string> warnings;  // without the "warning: " prefix
};

// Examines a package that Check accepts, as an installer on a system of ANSI code page acp would
// read it. False with error when the package file cannot be read again.
bool Examine(const Package& pkg, uint32_t acp, Findings& out, std::string& error);

}  // namespace cabtool

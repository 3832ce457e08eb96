// Which of the supported systems the installer runs on.
#pragma once
#include "platform/System.h"

namespace ql {

constexpr int OS_WIN98SE = 0;
constexpr int OS_NT5 = 1;
constexpr int OS_UNSUPPORTED = 2;

// Windows 98 Second Edition (0), the NT family from version 5 on (1), anything else or a
// failed version query (2).
int GetOSKind(System& sys);

}  // namespace ql

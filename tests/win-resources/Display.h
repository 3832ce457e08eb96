// Whether this process can create windows: the dialog manager needs a display for them.
#pragma once

#include <windows.h>

namespace qlres {

inline bool HaveDisplay() {
  HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               nullptr, nullptr);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

// In the run under xvfb-run QL_REQUIRE_DISPLAY is set, and a missing display is a failure there.
inline bool DisplayRequired() {
  return GetEnvironmentVariableW(L"QL_REQUIRE_DISPLAY", nullptr, 0) != 0;
}

}  // namespace qlres

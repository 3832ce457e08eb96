// The handle owners give back what they hold: at the end of the scope, and before out() takes
// a new value.
#include <gtest/gtest.h>

#include "platform/win32/Scoped.h"

namespace {

bool IsOpen(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != 0;
}

TEST(Win32Scoped, HandleClosedAtScopeEndAndBeforeOut) {
    HANDLE first = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE second = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        ql::ScopedHandle h(first);
        *h.out() = second;
        EXPECT_FALSE(IsOpen(first));
        EXPECT_TRUE(IsOpen(second));
    }
    EXPECT_FALSE(IsOpen(second));
}

}  // namespace

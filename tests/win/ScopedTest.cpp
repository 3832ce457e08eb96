// The handle owners give back what they hold exactly once: at the end of the scope, before
// out() or reset() takes a new value, never after release() or for a value moved on.
#include <gtest/gtest.h>

#include <utility>

#include "winbase/Scoped.h"

namespace {

bool IsOpen(HANDLE h) {
    DWORD flags = 0;
    return GetHandleInformation(h, &flags) != 0;
}

HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }

TEST(Win32Scoped, HandleClosedAtScopeEndAndBeforeOut) {
    HANDLE first = NewEvent();
    HANDLE second = NewEvent();
    {
        ql::ScopedHandle h(first);
        *h.out() = second;
        EXPECT_FALSE(IsOpen(first));
        EXPECT_TRUE(IsOpen(second));
    }
    EXPECT_FALSE(IsOpen(second));
}

TEST(Win32Scoped, MoveResetAndReleaseHandOwnershipOn) {
    HANDLE a = NewEvent(), b = NewEvent(), c = NewEvent();
    HANDLE kept;
    {
        ql::ScopedHandle first(a);
        ql::ScopedHandle second(std::move(first));  // a now belongs to second alone
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(second.get(), a);

        ql::ScopedHandle third(b);
        third = std::move(second);  // b is given back, a moves on
        EXPECT_FALSE(IsOpen(b));
        EXPECT_TRUE(IsOpen(a));
        EXPECT_EQ(third.get(), a);

        third.reset(c);  // a is given back, c is held
        EXPECT_FALSE(IsOpen(a));
        EXPECT_EQ(third.get(), c);

        kept = third.release();  // c leaves the owner open
        EXPECT_FALSE(third.valid());
    }
    EXPECT_EQ(kept, c);
    EXPECT_TRUE(IsOpen(c));
    CloseHandle(c);
}

}  // namespace

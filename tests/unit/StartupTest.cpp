// System classification and the start-up gate: single instance, relaunch, unsupported systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "FakeSystem.h"
#include "wizard/OsKind.h"
#include "wizard/Startup.h"
#include "resource.h"

namespace ql {
namespace {

// Each case gives platform id, major, minor and service-pack string. exFails makes the extended
// version query always fail, so only the short query answers. On platform 1, version 4.10 counts
// only with " A ", not with " " or "A". Platform 2 needs a major of 5 or more.
TEST(OsKind, OnlyWindows98SecondEditionAndNt5OrLaterAreSupported) {
    struct Case {
        const char* name;
        uint32_t platform, major, minor;
        const char* csd;
        bool exFails;
        int kind;
    } cases[] = {
        {"98 SE", 1, 4, 10, " A ", true, OS_WIN98SE},
        {"98 first edition", 1, 4, 10, " ", true, OS_UNSUPPORTED},
        {"98, A in the wrong place", 1, 4, 10, "A", true, OS_UNSUPPORTED},
        {"95", 1, 4, 0, " ", true, OS_UNSUPPORTED},
        {"ME", 1, 4, 90, " A ", true, OS_UNSUPPORTED},
        {"NT 4.0", 2, 4, 0, "Service Pack 6", false, OS_UNSUPPORTED},
        {"2000", 2, 5, 0, "Service Pack 4", false, OS_NT5},
        {"XP, short query only", 2, 5, 1, "", true, OS_NT5},
        {"7", 2, 6, 1, "", false, OS_NT5},
        {"Win32s", 0, 3, 10, "", false, OS_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        FakeSystem sys;
        sys.SetVersion(c.platform, c.major, c.minor, c.csd);
        if (c.exFails) sys.Fail(FakeSystem::Op::GetVersionExExtended, FakeSystem::kAlways);
        EXPECT_EQ(GetOSKind(sys), c.kind) << c.name;
    }
    // When both version queries fail, the system is classified as unsupported.
    FakeSystem none;
    none.Fail(FakeSystem::Op::GetVersionExExtended, FakeSystem::kAlways);
    none.Fail(FakeSystem::Op::GetVersionEx, FakeSystem::kAlways);
    EXPECT_EQ(GetOSKind(none), OS_UNSUPPORTED);
}

// The one message a refused start shows.
void ExpectOnlyMessage(const FakeSystem& sys, unsigned id) {
    ASSERT_EQ(sys.messages.size(), 1u);
    EXPECT_EQ(sys.messages[0].id, id);
    EXPECT_EQ(sys.messages[0].type, kMbIconHand);
}

// Counts log entries that begin with prefix. An entry shorter than the prefix compares unequal and
// is not counted.
int Count(const FakeSystem& sys, const std::string& prefix) {
    return static_cast<int>(std::count_if(
        sys.log.begin(), sys.log.end(),
        [&](const std::string& s) { return s.compare(0, prefix.size(), prefix) == 0; }));
}

TEST(StartupGate, SecondInstanceIsRefusedWithTheMessageOfItsMode) {
    struct Case {
        const char* dir;
        int relaunch;
        bool foreign;
        unsigned id;
        // How many times the instance mutex is requested. Only a non-empty uninstall folder with
        // no relaunch retries, up to kMutexAttempts times. Installer and relaunch modes try once.
        int attempts;
    } cases[] = {
        {"", 0, true, IDS_FILE_CREATE_FAILED, 1},
        {"", 0, false, IDS_FILE_CREATE_FAILED, 1},
        {"", 1, true, IDS_UNINSTALL_INFO_FAILED, 1},
        {"C:\\Apps\\Quillet\\", 0, true, IDS_UNINSTALL_INFO_FAILED, kMutexAttempts},
        {"C:\\Apps\\Quillet\\", 0, false, IDS_UNINSTALL_INFO_FAILED, kMutexAttempts},
    };
    for (const Case& c : cases) {
        FakeSystem sys;
        if (c.foreign)
            sys.HoldMutexElsewhere("Talvenor Quillet");
        else
            sys.Fail(FakeSystem::Op::CreateMutex, FakeSystem::kAlways);
        int kind = -1;
        EXPECT_FALSE(StartupGate(sys, c.dir, c.relaunch, kind));
        ExpectOnlyMessage(sys, c.id);
        EXPECT_EQ(sys.ExitCode(), 1618u);  // whatever the message says
        EXPECT_EQ(Count(sys, "CreateInstanceMutex Talvenor Quillet"), c.attempts);
        // Total waiting is bounded by the attempts times the pause, even in the retrying cases.
        EXPECT_LE(sys.sleptMilliseconds, uint64_t(kMutexAttempts) * kMutexPauseMs);
        EXPECT_TRUE(sys.processes.empty());
    }
}

TEST(StartupGate, UninstallCopyWaitsBrieflyForTheMutexToBeFree) {
    FakeSystem sys;
    sys.ReleaseMutexElsewhereAfter("Talvenor Quillet", 300);
    int kind = -1;
    EXPECT_TRUE(StartupGate(sys, "C:\\Apps\\Quillet\\", 0, kind));
    EXPECT_EQ(kind, OS_NT5);
    EXPECT_TRUE(sys.messages.empty());
    // The gate returns true with the mutex held and kind filled from the fake's default system,
    // which reports OS_NT5.
    EXPECT_TRUE(sys.MutexHeld());

    FakeSystem install;  // an installer does not wait for a running one
    install.ReleaseMutexElsewhereAfter("Talvenor Quillet", 300);
    // In installer mode the mutex being freed later does not help: the gate refuses at once
    // without sleeping.
    EXPECT_FALSE(StartupGate(install, "", 0, kind));
    EXPECT_EQ(install.sleptMilliseconds, 0u);
}

TEST(StartupGate, RelaunchHandsTheMutexToTheCopyAndEnds) {
    FakeSystem sys;
    sys.SetModuleFileName("C:\\Apps\\Quillet\\Install.exe");
    sys.AddFile("C:\\Apps\\Quillet\\Install.exe", "MZ");
    // NT 4.0 would be refused by the version check, so the relaunch succeeding here shows that
    // check is skipped in that mode.
    sys.SetVersion(2, 4, 0, "");  // relaunch makes no system check
    int kind = -1;
    EXPECT_FALSE(StartupGate(sys, "", 1, kind));
    EXPECT_TRUE(sys.messages.empty());
    ASSERT_EQ(sys.processes.size(), 1u);
    auto release = std::find(sys.log.begin(), sys.log.end(), "ReleaseInstanceMutex");
    auto start = std::find_if(sys.log.begin(), sys.log.end(), [](const std::string& s) {
        return s.rfind("CreateProcess", 0) == 0;
    });
    // The mutex must be released before the copy is created, otherwise the copy's first request
    // would find it held.
    EXPECT_LT(release, start);
    EXPECT_FALSE(sys.MutexHeld());

    // The copy, started while this process is still ending, gets the mutex at its first try.
    sys.log.clear();
    sys.SetWindows2000();
    EXPECT_TRUE(StartupGate(sys, "C:\\Apps\\Quillet\\", 0, kind));
    EXPECT_EQ(Count(sys, "CreateInstanceMutex"), 1);
}

TEST(StartupGate, UnsupportedSystemAndRefusedFolderEndStartUp) {
    FakeSystem nt4;
    nt4.SetVersion(2, 4, 0, "Service Pack 6");
    int kind = -1;
    EXPECT_FALSE(StartupGate(nt4, "", 0, kind));
    ExpectOnlyMessage(nt4, IDS_BAD_OS);

    FakeSystem se;
    se.SetWindows98SE();
    EXPECT_TRUE(StartupGate(se, "", 0, kind));
    EXPECT_EQ(kind, OS_WIN98SE);

    FakeSystem longDir;
    // A refused uninstall folder ends start-up with the uninstall-info message even on a supported
    // system.
    EXPECT_FALSE(StartupGate(longDir, "", 0, kind, /*bRefusedUninstall=*/true));
    ExpectOnlyMessage(longDir, IDS_UNINSTALL_INFO_FAILED);
}

}  // namespace
}  // namespace ql

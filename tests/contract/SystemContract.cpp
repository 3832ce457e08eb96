// Contract cases of ql::System: each states a rule of the platform that the installer relies
// on, and runs both against the fake (natively) and against Win32System (under Wine).
#include "SystemContract.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ql {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
}

class SystemContract : public ::testing::Test {
protected:
    void SetUp() override {
        fx = MakeContractFixture(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(fx, nullptr);
        root = fx->Root();
    }
    void TearDown() override { fx.reset(); }

    System& Sys() { return fx->Sys(); }
    std::string P(const std::string& name) const { return root + "\\" + name; }
    // Makes a file with these bytes through the System itself.
    bool Make(const std::string& path, const std::string& bytes = "") {
        auto w = Sys().CreateAlways(path.c_str());
        if (!w) return false;
        uint32_t written = 0;
        return w->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written) &&
               written == bytes.size() && w->Close();
    }
    uint32_t Error() { return Sys().GetLastError(); }

    std::unique_ptr<ContractFixture> fx;
    std::string root;
};

// File identity: every name of one file is the same file, and nothing else is.
TEST_F(SystemContract, SameFileByIdentity) {
    const std::string f = P("Same File.txt"), twin = P("twin.txt");
    ASSERT_TRUE(Make(f, "x"));
    ASSERT_TRUE(Make(twin, "x"));  // same bytes, another file
    EXPECT_TRUE(Sys().SameFile(f.c_str(), f.c_str()));
    EXPECT_TRUE(Sys().SameFile(f.c_str(), Upper(f).c_str()));
    EXPECT_TRUE(Sys().SameFile((f + " ").c_str(), f.c_str()));  // the trailing blank is dropped
    char shortPath[260];
    ASSERT_TRUE(Sys().GetShortPathName(f.c_str(), shortPath, sizeof shortPath));
    EXPECT_TRUE(Sys().SameFile(shortPath, f.c_str())) << shortPath;
    EXPECT_FALSE(Sys().SameFile(f.c_str(), twin.c_str()));
    {
        // Held open without sharing by someone else: identity is still known.
        auto held = Sys().OpenForRead(f.c_str());
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(Sys().SameFile(f.c_str(), shortPath));
    }
    EXPECT_FALSE(Sys().SameFile(f.c_str(), P("missing").c_str()));
    EXPECT_EQ(Error(), kErrorFileNotFound);
    EXPECT_FALSE(Sys().SameFile(P("missing").c_str(), f.c_str()));
    EXPECT_EQ(Error(), kErrorFileNotFound);
    EXPECT_FALSE(Sys().SameFile(root.c_str(), root.c_str()));  // a folder does not open
    EXPECT_EQ(Error(), kErrorAccessDenied);

    char module[260];
    ASSERT_TRUE(Sys().GetModuleFileName(module, sizeof module));
    EXPECT_TRUE(Sys().SameFile(module, Upper(module).c_str()));  // the running program
    EXPECT_FALSE(Sys().SameFile(module, f.c_str()));
}

TEST_F(SystemContract, SameFileThroughAnotherDrive) {
    std::string alias = fx->AliasOf(root);
    if (alias.empty()) GTEST_SKIP() << "this run has no drive alias";
    const std::string f = P("Setup.ini");
    ASSERT_TRUE(Make(f, "[S]\r\n"));
    std::string through = alias + (alias.back() == '\\' ? "" : "\\") + "Setup.ini";
    EXPECT_NE(Sys().GetFileAttributes(through.c_str()), kInvalidFileAttributes) << through;
    EXPECT_TRUE(Sys().SameFile(through.c_str(), f.c_str())) << through;
    ASSERT_TRUE(Make(P("other.ini")));
    EXPECT_FALSE(Sys().SameFile(through.c_str(), P("other.ini").c_str()));
}

}  // namespace
}  // namespace ql

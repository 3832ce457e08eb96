// The version resource of the built Install.exe, read back through the version library as
// Explorer's Properties, inventory tools and virus scanners read it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Version.h"

namespace {

// The file under test: QL_INSTALL_EXE, set by CTest to the win build's Install.exe.
std::string ExePath() {
    const char* p = std::getenv("QL_INSTALL_EXE");
    return p ? p : "";
}

class VersionInfo : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ExePath();
        ASSERT_FALSE(path_.empty()) << "QL_INSTALL_EXE is not set";
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeA(path_.c_str(), &handle);
        ASSERT_NE(size, 0u) << path_ << ": no version resource (error " << GetLastError() << ")";
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path_.c_str(), 0, size, data_.data()));
    }

    // A string of the one language-neutral Unicode block; "" when missing.
    std::string Value(const char* name) {
        std::string key = std::string("\\StringFileInfo\\000004B0\\") + name;
        char* text = nullptr;
        UINT len = 0;
        if (!VerQueryValueA(data_.data(), key.c_str(), reinterpret_cast<void**>(&text), &len) ||
            !text)
            return "";
        return std::string(text);
    }

    std::string path_;
    std::vector<char> data_;
};

// The numbers and the texts say the project's version; the names are the project's.
TEST_F(VersionInfo, CarriesTheProjectVersionAndNames) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(data_.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
    ASSERT_GE(len, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD ms = MAKELONG(QL_VERSION_MINOR, QL_VERSION_MAJOR);
    const DWORD ls = MAKELONG(0, QL_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug or pre-release build";
    char dotted[64];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u", QL_VERSION_MAJOR, QL_VERSION_MINOR,
                  QL_VERSION_PATCH);
    EXPECT_EQ(Value("FileVersion"), dotted);
    EXPECT_EQ(Value("ProductVersion"), dotted);
    EXPECT_EQ(Value("ProductName"), "Quillet");
    EXPECT_EQ(Value("OriginalFilename"), "Install.exe");
    EXPECT_EQ(Value("CompanyName"), QL_COMPANY_NAME);
    EXPECT_EQ(Value("FileDescription"), QL_FILE_DESCRIPTION);
    EXPECT_EQ(Value("LegalCopyright"), QL_COPYRIGHT);
}

BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD lang, LONG_PTR out) {
    reinterpret_cast<std::vector<WORD>*>(out)->push_back(lang);
    return TRUE;
}

// One block for every language: the resource itself is neutral and its translation table
// names only language 0 in Unicode, so a reader of any of the seven languages falls back to it.
TEST_F(VersionInfo, OneLanguageNeutralBlock) {
    WORD* pairs = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(data_.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&pairs), &len));
    ASSERT_EQ(len, 4u) << "exactly one language and code page";
    EXPECT_EQ(pairs[0], 0x0000);
    EXPECT_EQ(pairs[1], 0x04B0);

    HMODULE m = LoadLibraryExA(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    std::vector<WORD> langs;
    EnumResourceLanguagesA(m, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(VS_VERSION_INFO), AddLanguage,
                           reinterpret_cast<LONG_PTR>(&langs));
    FreeLibrary(m);
    EXPECT_EQ(langs, std::vector<WORD>{MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)});
}

}  // namespace

// Whether this process can create windows, and a fixture that builds the installer's dialogs there.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ResourceReader.h"

namespace qlres {

inline bool HaveDisplay() {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
    if (!probe) return false;
    DestroyWindow(probe);
    return true;
}

// In the run under xvfb-run QL_REQUIRE_DISPLAY is set, and a missing display is a failure there.
inline bool DisplayRequired() {
    return GetEnvironmentVariableW(L"QL_REQUIRE_DISPLAY", nullptr, 0) != 0;
}

inline std::wstring WindowText(HWND window) {
    wchar_t buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    return buffer;
}

inline INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// A test fixture whose tests create the installer's dialogs: the rich-text library loaded and a
// hidden popup, host_, to own them. Without a display the tests are skipped, or fail where one
// is required.
template <class Base>
class DialogHostTest : public Base {
protected:
    void SetUp() override {
        if (!HaveDisplay()) {
            ASSERT_FALSE(DisplayRequired()) << "no display to create windows on";
            GTEST_SKIP() << "no display to create windows on";
        }
        ASSERT_NE(LoadLibraryW(L"riched32.dll"), nullptr);
        host_ = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(host_, nullptr);
    }
    void TearDown() override {
        if (host_) DestroyWindow(host_);
    }
    // The dialog manager's window for the template of `dialog` in `lang`, hidden and owned by
    // host_, and the template as read in *parsed; nullptr when it is missing or does not parse.
    HWND CreatePage(int dialog, LANGID lang, Dialog* parsed) {
        auto bytes =
            FindExact(GetModuleHandleW(nullptr), RT_DIALOG, MAKEINTRESOURCEW(dialog), lang);
        std::optional<Dialog> d = bytes ? ParseDialog(*bytes) : std::nullopt;
        if (!d) return nullptr;
        *parsed = *d;
        return CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                          reinterpret_cast<LPCDLGTEMPLATEW>(bytes->data()), host_,
                                          QuietProc, 0);
    }
    HWND host_ = nullptr;
};

}  // namespace qlres

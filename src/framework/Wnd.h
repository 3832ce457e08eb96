// The smallest C++ layer over Win32 windows that the wizard needs: each window object is found
// from its handle by one static procedure per kind of window, which forwards every message to a
// virtual member. No exception ever leaves a window procedure (the product is built without
// them).
#pragma once
#include "winbase/WinApi.h"

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

protected:
    // Called with the window's last message, WM_NCDESTROY, after the handle is detached.
    // Objects that live on the heap for as long as their window delete themselves here.
    virtual void PostNcDestroy() {}
};

// Base of windows made from dialog templates (form views, modal dialogs). The object travels as
// the creation parameter and is found again at WM_INITDIALOG.
class CDialogBase : public CWnd {
protected:
    // One call per message; returns what a dialog procedure returns (TRUE when handled).
    virtual INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Button clicks and menu/accelerator commands by control id; true when handled.
    virtual bool OnCommand(UINT id, UINT code, HWND control);
    virtual BOOL OnInitDialog() { return TRUE; }

    static INT_PTR CALLBACK StaticDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

// Text of a string-table entry in the user-interface language; empty when it is missing.
void LoadResString(UINT id, char* buffer, int cap);

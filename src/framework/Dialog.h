// Modal dialogs from templates, and the system's open-file dialog with a hook window.
#pragma once
#include "framework/Wnd.h"

#include <commdlg.h>

class CDialog : public CDialogBase {
public:
    CDialog(UINT idTemplate, HWND owner) : m_nIDTemplate(idTemplate), m_hOwner(owner) {}
    // Runs the dialog; returns the id it ended with, or -1 when it could not be shown.
    INT_PTR DoModal();

protected:
    // Centres the dialog over its owner (or the screen).
    BOOL OnInitDialog() override;
    // OK and Cancel end the dialog.
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    UINT m_nIDTemplate;
    HWND m_hOwner;
};

// The Explorer-style open-file dialog with this object as its hook window: the object's
// m_hWnd is the hook, its parent the file dialog itself.
class CFileDialog : public CDialogBase {
public:
    explicit CFileDialog(DWORD flags);
    // True when the dialog ended with OK.
    bool DoModal(HWND owner);

    OPENFILENAMEA m_ofn;

private:
    static UINT_PTR CALLBACK StaticHookProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

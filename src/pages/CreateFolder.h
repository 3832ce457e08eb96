// The new-folder dialog: the system's open-file dialog turned into a folder namer. It lists
// folders only, refuses the name of an existing folder, and hands back the chosen parent folder
// joined with the typed name; it creates nothing.
#pragma once
#include "base/Str.h"
#include "framework/Dialog.h"

struct CWizardState;

namespace ql {
class System;
}

class CCreateFolder : public CFileDialog {
public:
    CCreateFolder(CWizardState* frame, ql::System& sys);

    // Runs the dialog over owner. True when it ended with Create (the install folder has then
    // been replaced when the dialog gave a path); false when cancelled or failed, nothing changed.
    bool Run(HWND owner);

    // Refuses OK when the typed name is an existing folder in the folder shown (IDS_FOLDER_EXISTS),
    // or when the folder shown is none of the disk (My Computer); returns non-zero then.
    int IsExistingFolder();

    CWizardState* m_pFrame;

protected:
    BOOL OnInitDialog() override;

private:
    HWND FileDialogWindow() const { return GetParent(m_hWnd); }

    ql::System& m_sys;
    char m_szFile[ql::kMaxPath] = {};
    char m_szInitialDir[ql::kMaxPath] = {};
    char m_szFilter[ql::kMaxPath] = {};
    char m_szDefExt[1] = {};
};

// The About box (template 100): icon, version line and OK.
#pragma once
#include "framework/Dialog.h"
#include "resource.h"

class CAboutBox : public CDialog {
public:
    explicit CAboutBox(HWND owner) : CDialog(IDD_ABOUTBOX, owner) {}
};

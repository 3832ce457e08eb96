#include "pages/InstallView.h"

#include <richedit.h>

#include "framework/FrameWnd.h"

#include "wizard/LicenceStream.h"
#include "wizard/WizardLayout.h"
#include "resource.h"

namespace {

// The rich-text box pulls the text through this callback until a call delivers nothing.
DWORD CALLBACK StreamLicenceChunk(DWORD_PTR cookie, LPBYTE buffer, LONG requested,
                                  LONG* delivered) {
    ql::LicenceStream* stream = reinterpret_cast<ql::LicenceStream*>(cookie);
    LONG n = stream ? stream->NextChunk(buffer, requested) : 0;
    if (delivered) *delivered = n;
    return 0;
}

}  // namespace

CInstallView::CInstallView() : CFormView(IDD_LICENSE) {}

void CInstallView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    FitFrameToPage();
    SendDlgItemMessageA(m_hWnd, IDC_LICENSE_TEXT, EM_SETREADONLY, TRUE, 0);
    SetCheck(IDC_ACCEPT, BST_UNCHECKED);
    SetCheck(IDC_REFUSE, BST_CHECKED);
    UpdateNextButton();
}

// All pages have this page's size: the frame's client area is made to fit it, only ever
// shrinking, so that a small screen keeps a window it can show.
void CInstallView::FitFrameToPage() {
    CFrameWnd* frame = GetParentFrame();
    if (!frame || !frame->m_hWnd) return;
    frame->RecalcLayout();
    RECT rw, rc;
    GetWindowRect(frame->m_hWnd, &rw);
    GetClientRect(frame->m_hWnd, &rc);
    SIZE page = GetTemplateSize();
    ql::Size2 window{rw.right - rw.left, rw.bottom - rw.top};
    ql::Size2 fitted =
        ql::ShrinkWindowToPage(window, ql::Size2{rc.right, rc.bottom}, ql::Size2{page.cx, page.cy});
    if (fitted.cx != window.cx || fitted.cy != window.cy)
        SetWindowPos(frame->m_hWnd, nullptr, 0, 0, fitted.cx, fitted.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CInstallView::OnShowPage() {
    if (m_pApp) SetWindowTextA(m_pApp->FrameWindow(), "Install");
    UpdateNextButton();
    SetFocus(GetDlgItem(IDC_LICENSE_TEXT));
}

void CInstallView::UpdateNextButton() {
    EnableWindow(GetDlgItem(IDC_NEXT), GetCheck(IDC_ACCEPT) == BST_CHECKED);
}

void CInstallView::LoadLicenceText() {
    if (!m_pFrame) return;
    const ql::PackagePayload& licence = m_pFrame->m_payloads[ql::kPayloadLicence];
    ql::LicenceStream stream;
    stream.Begin(licence.pData, licence.nSize);
    EDITSTREAM es;
    ZeroMemory(&es, sizeof es);
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&stream);
    es.dwError = 0;
    es.pfnCallback = StreamLicenceChunk;
    SendDlgItemMessageA(m_hWnd, IDC_LICENSE_TEXT, EM_STREAMIN, SF_RTF,
                        reinterpret_cast<LPARAM>(&es));
}

bool CInstallView::OnCommand(UINT id, UINT code, HWND control) {
    if (control && IsClicked(code)) {
        switch (id) {
        case IDC_ACCEPT:
        case IDC_REFUSE: OnAcceptRefuse(); return true;
        case IDC_NEXT: OnNext(); return true;
        case IDC_QUIT: OnQuit(); return true;
        default: break;
        }
    }
    return CFormView::OnCommand(id, code, control);
}

void CInstallView::OnAcceptRefuse() { UpdateNextButton(); }

void CInstallView::OnNext() {
    // A click that reaches a disabled NEXT (sent rather than made) must not skip the licence.
    if (GetCheck(IDC_ACCEPT) != BST_CHECKED) return;
    if (m_pApp) m_pApp->SwitchPage(PAGE_OPTIONS);
}

void CInstallView::OnQuit() { m_pApp->CloseWizard(); }

; Peer installer with NSIS's classic user interface, English only: licence, components (the three
; shortcuts), folder, progress; plus the uninstaller. See common.nsh for the shared part.
!include "${__FILEDIR__}/common.nsh"

LicenseData "${PAYDIR}/en.rtf"
LicenseForceSelection radiobuttons
ComponentText "Choose the shortcuts to make."
DirText "Choose the install folder."

Page license
Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

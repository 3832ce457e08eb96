; What both peer installers share: the same seven payload files as our setup package, written
; into the same folder, the same three shortcuts, an uninstaller and an uninstall registry key.
; Defines given by bench/run.sh on the makensis command line:
;   PAYDIR   folder with quillet.exe, Setup.ini, paxlib9x.dll, paxlibnt.dll, Backup.ini and one
;            <lang>.dll and <lang>.rtf per language (en de fr it ja zh_CN zh_TW)
;   OUTFILE  the installer to write
;   STORED   when defined, no compression at all (SetCompress off), so that the installer only
;            copies bytes, as ours does; otherwise NSIS's default compression (zlib)
Unicode true
!include LogicLib.nsh

!ifdef STORED
SetCompress off
!endif

OutFile "${OUTFILE}"
Name "Quillet Bench"
InstallDir "$PROGRAMFILES\Quillet Bench NSIS"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define UNKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillet Bench NSIS"

!macro QB_LANG_LIBRARY
  ; The language library that fits the chosen language, as our package carries one per language.
  ${If} $LANGUAGE == 1031
    File "/oname=quillet.dll" "${PAYDIR}/de.dll"
  ${ElseIf} $LANGUAGE == 1036
    File "/oname=quillet.dll" "${PAYDIR}/fr.dll"
  ${ElseIf} $LANGUAGE == 1040
    File "/oname=quillet.dll" "${PAYDIR}/it.dll"
  ${ElseIf} $LANGUAGE == 1041
    File "/oname=quillet.dll" "${PAYDIR}/ja.dll"
  ${ElseIf} $LANGUAGE == 2052
    File "/oname=quillet.dll" "${PAYDIR}/zh_CN.dll"
  ${ElseIf} $LANGUAGE == 1028
    File "/oname=quillet.dll" "${PAYDIR}/zh_TW.dll"
  ${Else}
    File "/oname=quillet.dll" "${PAYDIR}/en.dll"
  ${EndIf}
!macroend

Section "-Files" SecFiles
  SetOutPath "$INSTDIR"
  File "${PAYDIR}/quillet.exe"
  File "${PAYDIR}/Setup.ini"
  File "${PAYDIR}/paxlib9x.dll"
  File "${PAYDIR}/paxlibnt.dll"
  File "${PAYDIR}/Backup.ini"
  !insertmacro QB_LANG_LIBRARY
  WriteUninstaller "$INSTDIR\uninst.exe"
  WriteINIStr "$INSTDIR\Setup.ini" INSTALL SOFTNAME "Quillet Bench NSIS"
  WriteRegStr HKLM "${UNKEY}" DisplayName "Quillet Bench NSIS"
  WriteRegStr HKLM "${UNKEY}" UninstallString '"$INSTDIR\uninst.exe"'
SectionEnd

Section /o "Startup shortcut" SecStartup
  CreateShortCut "$SMSTARTUP\Quillet Bench NSIS.lnk" "$INSTDIR\quillet.exe" "-s"
  WriteINIStr "$INSTDIR\Setup.ini" INSTALL STARTUP "$SMSTARTUP\Quillet Bench NSIS.lnk"
SectionEnd

Section /o "Programs menu shortcut" SecPrograms
  CreateShortCut "$SMPROGRAMS\Quillet Bench NSIS.lnk" "$INSTDIR\quillet.exe"
  WriteINIStr "$INSTDIR\Setup.ini" INSTALL PROGRAM "$SMPROGRAMS\Quillet Bench NSIS.lnk"
SectionEnd

Section /o "Desktop shortcut" SecDesktop
  CreateShortCut "$DESKTOP\Quillet Bench NSIS.lnk" "$INSTDIR\quillet.exe"
  WriteINIStr "$INSTDIR\Setup.ini" INSTALL DESKTOP "$DESKTOP\Quillet Bench NSIS.lnk"
SectionEnd

; The three shortcuts start unchosen, as our check boxes do, so that a user (or the benchmark
; driver) makes the same three clicks on either wizard. A silent install has no page to click
; on: it makes all three, as the silent figures always have.
!include Sections.nsh
Function .onInit
  ${If} ${Silent}
    !insertmacro SelectSection ${SecStartup}
    !insertmacro SelectSection ${SecPrograms}
    !insertmacro SelectSection ${SecDesktop}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$SMSTARTUP\Quillet Bench NSIS.lnk"
  Delete "$SMPROGRAMS\Quillet Bench NSIS.lnk"
  Delete "$DESKTOP\Quillet Bench NSIS.lnk"
  DeleteRegKey HKLM "${UNKEY}"
  Delete "$INSTDIR\quillet.exe"
  Delete "$INSTDIR\Setup.ini"
  Delete "$INSTDIR\paxlib9x.dll"
  Delete "$INSTDIR\paxlibnt.dll"
  Delete "$INSTDIR\Backup.ini"
  Delete "$INSTDIR\quillet.dll"
  Delete "$INSTDIR\uninst.exe"
  ; the folder stays, as ours leaves it
SectionEnd

; Peer installer with NSIS's Modern UI 2 in the seven languages of our wizard: licence (one text
; per language, as our package carries), components (the three shortcuts), folder, progress,
; finish; plus the uninstaller. The language follows the system, as ours does: no language dialog.
; See common.nsh for the shared part.
!include "${__FILEDIR__}/common.nsh"
!include MUI2.nsh

; Accept and decline as two radio buttons and then Next, as on our licence page.
!define MUI_LICENSEPAGE_RADIOBUTTONS
!insertmacro MUI_PAGE_LICENSE $(QbLicence)
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "TradChinese"

LicenseLangString QbLicence ${LANG_ENGLISH} "${PAYDIR}/en.rtf"
LicenseLangString QbLicence ${LANG_GERMAN} "${PAYDIR}/de.rtf"
LicenseLangString QbLicence ${LANG_FRENCH} "${PAYDIR}/fr.rtf"
LicenseLangString QbLicence ${LANG_ITALIAN} "${PAYDIR}/it.rtf"
LicenseLangString QbLicence ${LANG_JAPANESE} "${PAYDIR}/ja.rtf"
LicenseLangString QbLicence ${LANG_SIMPCHINESE} "${PAYDIR}/zh_CN.rtf"
LicenseLangString QbLicence ${LANG_TRADCHINESE} "${PAYDIR}/zh_TW.rtf"

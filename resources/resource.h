// Resource and control ids shared by the resource scripts, the windows and the platform-free
// logic (which names messages by these ids). Plain #defines so that windres can read it too.
#pragma once

// Icons, menu, accelerators, document template string
#define IDR_MAINFRAME            128
#define IDI_QUILLET_SMALL        129
#define IDI_FRAME                130

// Dialog templates
#define IDD_ABOUTBOX             100
#define IDD_LICENSE              101
#define IDD_OPTIONS              102
#define IDD_CONFIRM              103
#define IDD_COMPLETE             104
#define IDD_UNINSTALL            105

// Controls of the page templates
#define IDC_LICENSE_TEXT         1000
#define IDC_ACCEPT               1001
#define IDC_REFUSE               1002
#define IDC_QUIT                 1003
#define IDC_NEXT                 1004
#define IDC_FOLDER               1005
#define IDC_REFER_FOLDER         1006   // page 1: "refer folder"
#define IDC_STATUS_STARTUP       1006   // page 2: status field of the Startup choice
#define IDC_BACK                 1007
#define IDC_CHK_STARTUP          1008   // page 1
#define IDC_STATUS_PROGRAMS      1008   // page 2
#define IDC_CHK_PROGRAMS         1009   // page 1
#define IDC_STATUS_DESKTOP       1009   // page 2
#define IDC_CHK_DESKTOP          1010   // page 1
#define IDC_EXECUTE              1010   // pages 2 and 4
#define IDC_CREATE_FOLDER        1011   // page 1
#define IDC_CLOSE                1011   // page 3

// Strings
#define IDS_SELECT_FOLDER        512
#define IDS_APPLY                513
#define IDS_NOT_APPLICABLE       514
#define IDS_CREATE               515
#define IDS_CREATE_NEW_FOLDER    516
#define IDS_CREATE_IN            517
#define IDS_FOLDER_NAME          518
#define IDS_OVERWRITE            519
#define IDS_CANNOT_DELETE        520
#define IDS_NO_CAB               1024
#define IDS_BAD_CAB              1025
#define IDS_NO_LANGUAGE_FILE     1026
#define IDS_FILE_CREATE_FAILED   1027
#define IDS_FILE_WRITE_FAILED    1028
#define IDS_BAD_OS               1029
#define IDS_FOLDER_EXISTS        1030
#define IDS_FOLDER_CREATE_FAILED 1031
#define IDS_UNINSTALL_INFO_FAILED 1032
#define AFX_IDS_APP_TITLE        57344

// Framework commands (accelerator table 128)
#define ID_FILE_NEW              57600
#define ID_FILE_OPEN             57601
#define ID_FILE_CLOSE            57602
#define ID_FILE_SAVE             57603
#define ID_FILE_SAVE_AS          57604
#define ID_EDIT_COPY             57634
#define ID_EDIT_CUT              57635
#define ID_EDIT_PASTE            57637
#define ID_EDIT_UNDO             57643
#define ID_APP_ABOUT             57664
#define ID_NEXT_PANE             57680
#define ID_PREV_PANE             57681

// Child id of the pane that fills the frame (the visible page); pages 1 to 4 start at +1..+4
#define AFX_IDW_PANE_FIRST       59648

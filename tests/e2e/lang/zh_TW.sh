# Traditional Chinese texts of the wizard (sourced by the run script).
L_LC=zh_TW.UTF-8 L_LCID=1028 L_ACP=950 L_MARKER=ZH_TW-LICENCE
T_LIC_HEAD="請詳細閱讀合約內容"
T_ACCEPT="接受" T_REFUSE="拒絕" T_NEXT="下一頁 >>" T_QUIT="離開"
T_OPT_HEAD="請選擇安裝環境" T_OPT_FOLDER="請選擇安裝檔案夾"
T_NEWFOLDER="新增檔案夾" T_REFER="資料夾歸類"
T_STARTUP="開始註冊" T_PROGRAMS="註冊程式目錄" T_DESKTOP="製作圖像至桌面"
T_BACK="上一頁"
T_CONF_HEAD="將於下列環境下進行安裝" T_CONF_FOLDER="安裝資料夾"
T_EXECUTE="執行" T_APPLY="申請" T_NA="不適用"
T_DONE="安裝完成" T_CLOSE="關閉"
T_UNINST="解除安裝" T_UQUIT="離開"
T_519="檔案已存在，是否取代現有檔案?" T_1024="找不到 CAB 檔案"
T_512="選擇資料夾"

# Simplified Chinese texts of the wizard (sourced by the run script).
L_LC=zh_CN.UTF-8 L_LCID=2052 L_ACP=936 L_MARKER=ZH_CN-LICENCE
T_LIC_HEAD="请详细阅读合约内容"
T_ACCEPT="接受" T_REFUSE="拒绝" T_NEXT="下一页 >>" T_QUIT="离开"
T_OPT_HEAD="请选择安装环境" T_OPT_FOLDER="请选择安装档案夹"
T_NEWFOLDER="新增档案夹" T_REFER="资料夹归类"
T_STARTUP="开始注册" T_PROGRAMS="注册程式目录" T_DESKTOP="制作图像至桌面"
T_BACK="上一页"
T_CONF_HEAD="将于下列环境下进行安装" T_CONF_FOLDER="安装资料夹"
T_EXECUTE="执行" T_APPLY="申请" T_NA="不适用"
T_DONE="安装完成" T_CLOSE="关闭"
T_UNINST="解除安装" T_UQUIT="离开"
T_519="档案已存在，是否取代现有档案？" T_1024="找不到CAB档案"
T_512="选择资料夹"

# Japanese texts of the wizard (sourced by the run script). The licence page keeps the English
# radio buttons.
L_LC=ja_JP.UTF-8 L_LCID=1041 L_ACP=932 L_MARKER=JA-LICENCE
T_LIC_HEAD="ライセンス文書をお読み下さい"
T_ACCEPT="I ACCEPT" T_REFUSE="I REFUSE" T_NEXT="次 >>" T_QUIT="中断"
T_OPT_HEAD="インストール条件を選択してください" T_OPT_FOLDER="フォルダを選んでください"
T_NEWFOLDER="新規フォルダ作成" T_REFER="フォルダ参照"
T_STARTUP="スタートアップに登録" T_PROGRAMS="[プログラム]メニューに登録" T_DESKTOP="デスクトップにアイコン作成"
T_BACK="戻る"
T_CONF_HEAD="以下の条件でインストールします" T_CONF_FOLDER="インストールフォルダ"
T_EXECUTE="実行" T_APPLY="適用" T_NA="非適用"
T_DONE="インストール完了" T_CLOSE="閉じる"
T_UNINST="アプリケーションをアンインストールします。" T_UQUIT="中断"
T_519="ファイルが既に存在します。上書きしますか？" T_1024="CABファイルが見つかりません"
T_512="フォルダ選択"

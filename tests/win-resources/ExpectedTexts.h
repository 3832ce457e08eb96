// What the user must read in each of the seven languages, written down a second time, language
// by language, apart from the resource scripts: a slip in either shows up as a mismatch.
#pragma once

#include <windows.h>

#include <cctype>
#include <ostream>
#include <string>

namespace qlres {

// Filled in by position in kLanguages, so the field order here must match the order of every
// initializer. The array sizes 5, 9, 7, 2, 3 and 18 are fixed. An initializer with fewer strings
// leaves the remaining pointers null, and one with more does not compile.
struct LanguageTexts {
    // The exact LANGID the tests pass to FindExact, LoadStringExact and CreatePage. No fallback is
    // made, so a resource compiled under any other language id counts as absent for this entry.
    LANGID lang;
    // Plain text for gtest. PrintTo prints it as the parameter's value, and TestName turns it into
    // the instance name, so it must contain at least one letter or digit.
    const char* name;
    // Licence page: heading, I ACCEPT, I REFUSE, NEXT, Quit.
    const wchar_t* license[5];
    // Options page: heading, folder label, create new folder, refer folder, the three check
    // boxes, NEXT, BACK.
    const wchar_t* options[9];
    // Confirmation page: heading, folder label, the three shortcut labels, EXECUTE, BACK.
    const wchar_t* confirm[7];
    // Completion page: text, Close.  Uninstall page: text, EXECUTE, QUIT.
    const wchar_t* complete[2];
    // In the same order as the uninstall page's controls that carry text.
    const wchar_t* uninstall[3];
    // IDS_SELECT_FOLDER to IDS_CANNOT_DELETE, then IDS_NO_CAB to IDS_UNINSTALL_INFO_FAILED.
    const wchar_t* strings[18];
    // Width changes for longer words: the "create new folder" button and the status fields.
    short createFolderX, createFolderCx;
    // The confirmation page's three status fields. They show IDS_APPLY or IDS_NOT_APPLICABLE, so
    // their width must hold the longer of those two strings in each language. English, Japanese
    // and both Chinese entries share 90, 71, 189 and 47. German, French and Italian each differ in
    // the status pair, and Italian keeps the English button width.
    short statusX, statusCx;
};

// Seven entries, one per language of the resource scripts. Each test suite instantiates itself
// over them with ValuesIn, and TextFit scans them in this order for the user's language. Being an
// inline variable, it has one definition shared by every test file that includes the header. In
// each strings[] row, entry i belongs to the i-th id of ProgramStringIds: first the run from
// IDS_SELECT_FOLDER to IDS_CANNOT_DELETE, then the run from IDS_NO_CAB on. Inserting or dropping
// one entry therefore shifts every later comparison.
inline const LanguageTexts kLanguages[] = {
    {0x0409,
     "English",
     {L"Please read the License document.", L"I ACCEPT", L"I REFUSE", L"NEXT >>", L"Quit"},
     {L"Select install conditions.", L"Select install folder.", L"create new folder",
      L"refer folder", L"Register on Startup", L"Register on [Programs] Menu",
      L"Make Shortcut on Desktop", L"NEXT >>", L"BACK"},
     {L"It will install under conditions below.", L"Install folder.", L"Register on Startup",
      L"Register on [Programs] Menu", L"Make Shortcut on Desktop", L"EXECUTE", L"BACK"},
     {L"Installation completed.", L"Close"},
     {L"Uninstall this application.", L"EXECUTE", L"QUIT"},
     {L"Select Folder", L"apply", L"not applicable", L"Create", L"Create New Folder", L"Create &in",
      L"Folder &name:", L"File already exists. Overwrite?",
      L"Any file that it cannot delete exist.\nYou need delete the file by hand.",
      L"I cannot find CAB file.", L"Error had happened with CAB file.",
      L"I cannot find target language file.", L"File create failed !!", L"File write failed !!",
      L"It cannot execute with this OS.", L"Enter a different name! This folder already exists.",
      L"Folder create failed !!", L"Making infomation of uninstall is failed !!"},
     90,
     71,
     189,
     47},
    {0x0407,
     "German",
     {L"Bitte lesen Sie sich die Lizenzvereinbarung durch.", L"Ich stimme zu.", L"Ich lehne ab.",
      L"Weiter >>", L"Abbruch"},
     {L"Bitte Installationseinstellungen auswählen.", L"Bitte Verzeichnis angeben.",
      L"Neues Verzeichnis erstellen", L"Verzeichnis angeben", L"Zum Autostart hinzufügen",
      L"Zum Startmenü hinzufügen", L"Desktop-Icon erstellen", L"Weiter >>", L"Zurück"},
     {L"Installiere mit folgenden Einstellungen.", L"Installationsverzeichnis.",
      L"Zum Autostart hinzufügen", L"Zum Startmenü hinzufügen", L"Desktop-Icon erstellen",
      L"Ausführen", L"Zurück"},
     {L"Installation abgeschlossen.", L"Schließen"},
     {L"Deinstallation abgeschlossen.", L"Ausführen", L"Abbruch"},
     {L"Verzeichnis auswählen", L"Anwenden", L"Nicht anwenden", L"Erstellen",
      L"Neues Verzeichnis erstellen", L"Erstellen", L"Verzeichnisname:",
      L"Das Verzeichnis existiert bereits. Überschreiben?",
      L"Einige Dateien konnten nicht gelöscht werden.\nBitte Dateien manuell löschen.",
      L"CAB-Datei nicht gefunden.", L"CAB-Datei fehlerhaft.",
      L"Angegebene Sprachdatei nicht gefunden.", L"Datei konnte nicht erstellt werden !!",
      L"Datei konnte nicht geschrieben werden !!",
      L"Kann in diesem Betriebssystem nicht ausgeführt werden.",
      L"Bitte geben Sie einen anderen Namen ein! Das Verzeichnis existiert bereits.",
      L"Verzeichnis konnte nicht erstellt werden !!",
      L"Deinstallationsinformationen konnten nicht erstellt werden !!"},
     75,
     86,
     180,
     56},
    {0x040C,
     "French",
     {L"Veuillez lire attentivement la notice de la licence.", L"J'accepte", L"Je refuse",
      L"Suivant >>", L"Quitter"},
     {L"Sélectionner les conditions d'installation.", L"Sélectionner le dossier d'installation.",
      L"Créer un nouveau dossier", L"Parcourir le dossier", L"Ajouter au menu démarrage",
      L"Ajouter au menu Programme", L"Créer un raccourci sur le Bureau", L"Suivant >>", L"Revenir"},
     {L"Installation selon les conditions ci-dessous.", L"Dossier d'installation.",
      L"Ajouter au menu démarrage", L"Ajouter au menu Programme",
      L"Créer un raccourci sur le Bureau", L"Exécuter", L"Revenir"},
     {L"Installation terminée.", L"Fermer"},
     {L"Désinstallation terminée.", L"Exécuter", L"Quitter"},
     {L"Sélectionner le dossier", L"Appliquer", L"Ne pas appliquer", L"Créer",
      L"Créer un nouveau dossier", L"Créer", L"Nom du dossier:",
      L"Le dossier existe déjà. Ecrire dessus?",
      L"Il reste des fichiers non supprimés.\nVeuillez les supprimer manuellement.",
      L"fichier introuvable CAB.", L"Une erreur s'est produite avec le fichier CAB.",
      L"Le fichier de la langue indiquée est introuvable.", L"Impossible de créer le fichier !!",
      L"Impossible d'écrire sur le fichier !!", L"Impossible d'exécuter avec ce OS.",
      L"Entrer un autre nom. Le nom de ce dossier existe déjà..",
      L"Impossible de créer le dossier !!",
      L"Impossible de créer le fichier des informations de désinstallation !!"},
     78,
     83,
     178,
     58},
    {0x0410,
     "Italian",
     {L"Per favore leggere il documento di autorizzazione.", L"Accetto.", L"Rifiuto.", L"Avanti >>",
      L"Interrompo"},
     {L"Selezionare le condizioni d'installazione.", L"Selezionare il folder.",
      L"Creare un nuovo folder", L"Riferimento al folder", L"Registrare avvio",
      L"Registrare menu dei [Programmi]", L"Produrre l'icona sullo schermo", L"Avanti >>",
      L"Indietro"},
     {L"Accedo all'installazione secondo le condizioni di cui sotto.", L"Folder d'installazione.",
      L"Registrare avvio", L"Registrare menu dei [Programmi]", L"Produrre l'icona sullo schermo",
      L"Eseguire", L"Indietro"},
     {L"Installazione completata.", L"Chiudere"},
     {L"Non installare questa applicazione.", L"Eseguire", L"Interrompo"},
     {L"Selezionare il folder", L"Applicare", L"Non applicabile", L"Creare",
      L"Creare un nuovo folder", L"Creare", L"Nome del folder:",
      L"Questo file esiste già.  Soprascrivere?",
      L"Esiste il file che non era possibile cancellare.\nCancellare a mano il file rimanente.",
      L"Non si trova il file CAB.", L"C'era un errore nel file CAB.",
      L"Non si trova il file per la apposita lingua.", L"Creazione del file non riuscita !!",
      L"Scrittura nel file non riuscita !!", L"Non si può eseguire con questa OS.",
      L"Inserire un nome diverso!  Questo file esiste già..", L"Creazione del file non riuscita !!",
      L"Creazione dell'informazione non installata non riuscita !!"},
     90,
     71,
     181,
     55},
    {0x0411,
     "Japanese",
     {L"ライセンス文書をお読み下さい", L"I ACCEPT", L"I REFUSE", L"次 >>", L"中断"},
     {L"インストール条件を選択してください", L"フォルダを選んでください", L"新規フォルダ作成",
      L"フォルダ参照", L"スタートアップに登録", L"[プログラム]メニューに登録",
      L"デスクトップにアイコン作成", L"次 >>", L"戻る"},
     {L"以下の条件でインストールします", L"インストールフォルダ", L"スタートアップに登録",
      L"[プログラム]メニューに登録", L"デスクトップにアイコン作成", L"実行", L"戻る"},
     {L"インストール完了", L"閉じる"},
     {L"アプリケーションをアンインストールします。", L"実行", L"中断"},
     {L"フォルダ選択", L"適用", L"非適用", L"作成", L"新規フォルダ作成", L"作成(&c)",
      L"フォルダ名称(&n):", L"ファイルが既に存在します。上書きしますか？",
      L"削除できなかったファイルがあります。\n残ったファイルは手動で削除して下さい。",
      L"CABファイルが見つかりません", L"CABファイルでエラーが発生しました",
      L"対象言語用ファイルが見つかりません", L"ファイル作成失敗", L"ファイル書込み失敗",
      L"このOSでは実行できません", L"違う名前を入れてください! そのフォルダは既に存在しています。",
      L"フォルダ作成失敗", L"アンインストール情報作成失敗"},
     90,
     71,
     189,
     47},
    {0x0804,
     "Simplified Chinese",
     {L"请详细阅读合约内容", L"接受", L"拒绝", L"下一页 >>", L"离开"},
     {L"请选择安装环境", L"请选择安装档案夹", L"新增档案夹", L"资料夹归类", L"开始注册",
      L"注册程式目录", L"制作图像至桌面", L"下一页 >>", L"上一页"},
     {L"将于下列环境下进行安装", L"安装资料夹", L"开始注册", L"注册程式目录", L"制作图像至桌面",
      L"执行", L"上一页"},
     {L"安装完成", L"关闭"},
     {L"解除安装", L"执行", L"离开"},
     {L"选择资料夹", L"申请", L"不适用", L"新增", L"新增资料夹", L"新增资料夹名称", L"文件夹名字:",
      L"档案已存在，是否取代现有档案？", L"无法自动删除任何已存在的档案.\n请手动删除",
      L"找不到CAB档案", L"CAB 档案发生错误。", L"找不到指定语言档案", L"档案建立失败 ！！",
      L"档案写入失败 ！！", L"无法与此 OS 一起执行", L"此档案名称已存在，请重新输入其他名称",
      L"资料夹建立失败！！", L"解除安装失败！！"},
     90,
     71,
     189,
     47},
    {0x0404,
     "Traditional Chinese",
     {L"請詳細閱讀合約內容", L"接受", L"拒絕", L"下一頁 >>", L"離開"},
     {L"請選擇安裝環境", L"請選擇安裝檔案夾", L"新增檔案夾", L"資料夾歸類", L"開始註冊",
      L"註冊程式目錄", L"製作圖像至桌面", L"下一頁 >>", L"上一頁"},
     {L"將於下列環境下進行安裝", L"安裝資料夾", L"開始註冊", L"註冊程式目錄", L"製作圖像至桌面",
      L"執行", L"上一頁"},
     {L"安裝完成", L"關閉"},
     {L"解除安裝", L"執行", L"離開"},
     {L"選擇資料夾", L"申請", L"不適用", L"新增", L"新增資料夾", L"新增資料夾名稱", L"文件夾名字:",
      L"檔案已存在，是否取代現有檔案?", L"無法自動刪除任何已存在的檔案 請手動刪除",
      L"找不到 CAB 檔案", L"CAB 檔案發生錯誤", L"找不到指定語言檔案", L"檔案建立失敗 !!",
      L"檔案寫入失敗 !!", L"無法與此 OS 一起執行。", L"此檔案名稱已存在，請重新輸入其他名稱",
      L"資料夾建立失敗 !!", L"解除安裝失敗 !!"},
     90,
     71,
     189,
     47},
};

// Test names and failure messages show the language, not the bytes of the record.
inline void PrintTo(const LanguageTexts& texts, std::ostream* os) { *os << texts.name; }
// gtest accepts only letters, digits and underscores in a parameterized test's name, so the
// display name is reduced to its letters and digits. For example, "Simplified Chinese" becomes
// "SimplifiedChinese". The seven names stay distinct after this, as instance names must.
inline std::string TestName(const LanguageTexts& texts) {
    std::string name;
    // The cast to unsigned char keeps isalnum defined for bytes above 0x7F, which a plain char
    // would pass as negative values.
    for (const char* p = texts.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    // A name with no letter or digit would come back empty, and gtest rejects an empty instance
    // name.
    return name;
}

// The document template's string and the application title, the same in every language.
inline const wchar_t kDocumentString[] =
    L"Install\n\nInstal\n\n\nInstall.Document\nInstal Document";
// Seven characters long. StringLookup checks that LoadStringW returns exactly 7 for the title, so
// any added character or trailing space changes both the count and the comparison.
inline const wchar_t kAppTitle[] = L"Install";

}  // namespace qlres

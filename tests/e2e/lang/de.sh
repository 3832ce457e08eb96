# German texts of the wizard (sourced by the run script).
L_LC=de_DE.UTF-8 L_LCID=1031 L_ACP=1252 L_MARKER=DE-LICENCE
T_LIC_HEAD="Bitte lesen Sie sich die Lizenzvereinbarung durch."
T_ACCEPT="Ich stimme zu." T_REFUSE="Ich lehne ab." T_NEXT="Weiter >>" T_QUIT="Abbruch"
T_OPT_HEAD="Bitte Installationseinstellungen auswählen." T_OPT_FOLDER="Bitte Verzeichnis angeben."
T_NEWFOLDER="Neues Verzeichnis erstellen" T_REFER="Verzeichnis angeben"
T_STARTUP="Zum Autostart hinzufügen" T_PROGRAMS="Zum Startmenü hinzufügen" T_DESKTOP="Desktop-Icon erstellen"
T_BACK="Zurück"
T_CONF_HEAD="Installiere mit folgenden Einstellungen." T_CONF_FOLDER="Installationsverzeichnis."
T_EXECUTE="Ausführen" T_APPLY="Anwenden" T_NA="Nicht anwenden"
T_DONE="Installation abgeschlossen." T_CLOSE="Schließen"
T_UNINST="Deinstallation abgeschlossen." T_UQUIT="Abbruch"
T_519="Das Verzeichnis existiert bereits. Überschreiben?" T_1024="CAB-Datei nicht gefunden."
T_512="Verzeichnis auswählen"

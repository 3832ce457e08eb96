# Italian texts of the wizard (sourced by the run script).
L_LC=it_IT.UTF-8 L_LCID=1040 L_ACP=1252 L_MARKER=IT-LICENCE
T_LIC_HEAD="Per favore leggere il documento di autorizzazione."
T_ACCEPT="Accetto." T_REFUSE="Rifiuto." T_NEXT="Avanti >>" T_QUIT="Interrompo"
T_OPT_HEAD="Selezionare le condizioni d'installazione." T_OPT_FOLDER="Selezionare il folder."
T_NEWFOLDER="Creare un nuovo folder" T_REFER="Riferimento al folder"
T_STARTUP="Registrare avvio" T_PROGRAMS="Registrare menu dei [Programmi]" T_DESKTOP="Produrre l'icona sullo schermo"
T_BACK="Indietro"
T_CONF_HEAD="Accedo all'installazione secondo le condizioni di cui sotto." T_CONF_FOLDER="Folder d'installazione."
T_EXECUTE="Eseguire" T_APPLY="Applicare" T_NA="Non applicabile"
T_DONE="Installazione completata." T_CLOSE="Chiudere"
T_UNINST="Non installare questa applicazione." T_UQUIT="Interrompo"
T_519="Questo file esiste già.  Soprascrivere?" T_1024="Non si trova il file CAB."
T_512="Selezionare il folder"

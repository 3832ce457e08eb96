# French texts of the wizard (sourced by the run script).
L_LC=fr_FR.UTF-8 L_LCID=1036 L_ACP=1252 L_MARKER=FR-LICENCE
T_LIC_HEAD="Veuillez lire attentivement la notice de la licence."
T_ACCEPT="J'accepte" T_REFUSE="Je refuse" T_NEXT="Suivant >>" T_QUIT="Quitter"
T_OPT_HEAD="Sélectionner les conditions d'installation." T_OPT_FOLDER="Sélectionner le dossier d'installation."
T_NEWFOLDER="Créer un nouveau dossier" T_REFER="Parcourir le dossier"
T_STARTUP="Ajouter au menu démarrage" T_PROGRAMS="Ajouter au menu Programme" T_DESKTOP="Créer un raccourci sur le Bureau"
T_BACK="Revenir"
T_CONF_HEAD="Installation selon les conditions ci-dessous." T_CONF_FOLDER="Dossier d'installation."
T_EXECUTE="Exécuter" T_APPLY="Appliquer" T_NA="Ne pas appliquer"
T_DONE="Installation terminée." T_CLOSE="Fermer"
T_UNINST="Désinstallation terminée." T_UQUIT="Quitter"
T_519="Le dossier existe déjà. Ecrire dessus?" T_1024="fichier introuvable CAB."
T_512="Sélectionner le dossier"

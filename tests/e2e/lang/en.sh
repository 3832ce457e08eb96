# English texts of the wizard as the user reads them (sourced by the run script).
L_LC=en_US.UTF-8 L_LCID=1033 L_ACP=1252 L_MARKER=EN-LICENCE
T_LIC_HEAD="Please read the License document."
T_ACCEPT="I ACCEPT" T_REFUSE="I REFUSE" T_NEXT="NEXT >>" T_QUIT="Quit"
T_OPT_HEAD="Select install conditions." T_OPT_FOLDER="Select install folder."
T_NEWFOLDER="create new folder" T_REFER="refer folder"
T_STARTUP="Register on Startup" T_PROGRAMS="Register on [Programs] Menu" T_DESKTOP="Make Shortcut on Desktop"
T_BACK="BACK"
T_CONF_HEAD="It will install under conditions below." T_CONF_FOLDER="Install folder."
T_EXECUTE="EXECUTE" T_APPLY="apply" T_NA="not applicable"
T_DONE="Installation completed." T_CLOSE="Close"
T_UNINST="Uninstall this application." T_UQUIT="QUIT"
T_519="File already exists. Overwrite?" T_1024="I cannot find CAB file."
T_512="Select Folder"

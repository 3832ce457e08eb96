// The entry in the system's list of installed programs, whose command starts the uninstallation,
// and its record in the installed Setup.ini.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ql {

class System;

// The command the system runs to uninstall: the Install.exe path, in double quotes when it holds a
// blank, then " -z". False (out empty) when it does not fit in cap.
bool BuildUninstallCommand(const char* installExePath, char* out, size_t cap);

struct Registration {
    const char* softwareName;      // key name below kUninstallKeyParent and DisplayName
    const char* installFolder;     // InstallLocation
    const char* uninstallCommand;  // BuildUninstallCommand of the copied installer
    const char* appPath;           // the installed application, DisplayIcon
    uint32_t estimatedSizeKb;      // EstimatedSize
};

// Writes INSTALL SOFTNAME into iniPath, then creates or opens the uninstall key and sets its
// values. Shows message 1032 and returns 0 when the record or the key cannot be made (a key the
// uninstaller is not told about could never be removed); results of setting values are not
// examined. Returns 1 otherwise.
int RegisterUninstall(System& sys, const Registration& reg, const char* iniPath);

}  // namespace ql

// The installation run: target folder, payload files, shortcuts, the copy of the installer and the
// uninstall entry, in that order, stopping at the first step that fails.
#pragma once
#include <cstdint>

#include "package/Payload.h"

namespace ql {

class System;

// The wizard's choices, as the confirmation page reads them from the main frame.
struct InstallChoices {
    const char* installFolder;  // may or may not end in a backslash
    int startup;
    int programsMenu;
    int desktop;
};

// Runs the installation. Returns 1 when every step succeeded, 0 when it stopped; the message
// explaining a stop has been shown by then (an overwrite question answered No stops silently).
// Nothing written before a stop is removed. The install folder stays the current directory.
// ownerWindow owns the shell's special-folder look-ups.
int RunInstall(System& sys, const InstallChoices& choices,
               const PackagePayload (&payloads)[kPayloadCount], void* ownerWindow);

// Whether a folder given on the command line can be installed into, by the rules the run would
// refuse it by before it writes anything: a full path (a drive and a backslash, or a network
// path), no character that names cannot hold, every path of the run within its length, and no
// file of that name.
bool IsUsableInstallFolder(System& sys, const char* folder);

// Writes one payload into fileName (relative to the current directory) with a single write.
// Returns 1, or 0 after message IDS_FILE_CREATE_FAILED (cannot be created) or IDS_FILE_WRITE_FAILED
// (short or failed write; the partial file stays).
int WritePayloadFile(System& sys, const char* fileName, const PackagePayload& payload);

// Size shown in the list of installed programs: the six payload files plus the copied installer
// at installExePath (left out when it cannot be opened), in KB rounded up.
uint32_t EstimateInstalledSizeKb(System& sys, const PackagePayload (&payloads)[kPayloadCount],
                                 const char* installExePath);

}  // namespace ql

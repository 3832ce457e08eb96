// The folder that the new-folder dialog produces: the path the file dialog returned, with any
// extension of its last component dropped ("C:\Apps\My.Tools" -> "C:\Apps\My").
#pragma once
#include "base/Str.h"
#include "platform/System.h"

namespace ql {

// Splits path into drive, directory, base name and extension (the extension starts at the last
// dot of the last component) and writes drive + directory + base name into out. Separators are
// backslash and slash; trail bytes of double-byte characters are never taken for either, nor
// for a dot. Returns false, leaving out untouched, when path is empty or does not fit kMaxPath.
bool NewFolderFromDialogPath(System& sys, const char* path, Str& out);

// The new-folder dialog's check on Create: refuses (message IDS_FOLDER_EXISTS, stop icon; returns
// true) when the typed name is an existing folder inside currentFolder. An empty name, or one that
// cannot be joined to the folder within a path's length, is left to the file dialog (false).
bool RefuseExistingFolder(System& sys, const char* currentFolder, const char* name);

// Start of the browse-for-folder dialog: the install folder when it exists as a folder, else
// the program files folder (ProgramFilesFolder).
void BrowseStartFolder(System& sys, const char* installFolder, bool win98se, char (&out)[kMaxPath]);

// Start of the new-folder dialog: the install folder whenever it is set (it need not exist
// yet), else the program files folder.
void NewFolderStartDir(System& sys, const char* installFolder, bool win98se, char (&out)[kMaxPath]);

}  // namespace ql

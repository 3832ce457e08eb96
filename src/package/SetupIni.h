// The names in the package's Setup.ini that the installer and the package builder both read.
#pragma once

namespace ql {

// The package's own settings: the proposed folder and the software name.
inline constexpr char kOtherSection[] = "OTHER";
// The folder proposed under Program Files (package/FolderName.h cleans it).
inline constexpr char kFolderNameKey[] = "FOLDERNAME";

}  // namespace ql

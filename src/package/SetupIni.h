// The names in the package's Setup.ini that the installer and the package builder both read.
#pragma once

namespace ql {

// The package's own settings: the proposed folder and the software name.
inline constexpr char kOtherSection[] = "OTHER";
// The folder proposed under Program Files (package/FolderName.h cleans it).
inline constexpr char kFolderNameKey[] = "FOLDERNAME";
// The version and the publisher the uninstall entry shows (DisplayVersion, Publisher); the
// package builder's manifest sets them.
inline constexpr char kVersionKey[] = "VERSION";
inline constexpr char kPublisherKey[] = "PUBLISHER";

}  // namespace ql

// The names of the package's own section of Setup.ini, which the installer and the package
// builder both read. Its SOFTNAME key, which the installation also records, is kSoftNameKey
// (record/Record.h).
#pragma once

namespace ql {

// The package's own settings: the proposed folder (FOLDERNAME) and the software name (SOFTNAME).
inline constexpr char kOtherSection[] = "OTHER";
// The folder proposed under Program Files (package/FolderName.h cleans it).
inline constexpr char kFolderNameKey[] = "FOLDERNAME";
// The version and the publisher the uninstall entry shows (DisplayVersion, Publisher); the
// package builder's manifest sets them.
inline constexpr char kVersionKey[] = "VERSION";
inline constexpr char kPublisherKey[] = "PUBLISHER";

}  // namespace ql

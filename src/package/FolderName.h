// Turns the FOLDERNAME value of Setup.ini into one safe folder name under Program Files.
#pragma once
#include <cstddef>

namespace ql {

class CodePage;

// Cleans name in place: each single-byte / : * ? " < > | and control character becomes a space,
// then each single-byte backslash becomes ';', so the result is one path component; trailing
// blanks and dots, which Windows would drop from the folder but not from paths through it, are
// cut. Double-byte characters of the ANSI code page (cp.IsDBCSLeadByte) are stepped over whole:
// a trail byte 0x5C or 0x7C is never touched; a lead byte cut off at the end is dropped. Returns
// false when nothing is left (an empty name, or one made only of dots and blanks).
bool CleanFolderName(CodePage& cp, char* name);

// folder = programFiles, a backslash unless it already ends in one, and the cleaned name.
// When the cleaned name is unusable, or the result would not fit cap bytes, folder is the bare
// programFiles: a proposed folder is never cut short. False only when programFiles itself does
// not fit.
bool ComposeDefaultFolder(CodePage& cp, const char* programFiles, char* name, char* folder,
                          size_t cap);

}  // namespace ql

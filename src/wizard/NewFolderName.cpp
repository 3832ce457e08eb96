#include "wizard/NewFolderName.h"
#include "base/MbText.h"
#include "base/Path.h"

#include <cstring>

#include "install/InstallNames.h"
#include "package/PackageLoader.h"
#include "resource.h"

namespace ql {

bool NewFolderFromDialogPath(System& sys, const char* path, Str& out) {
    if (path == nullptr || path[0] == '\0') return false;
    size_t len = std::strlen(path);
    if (len >= kMaxPath) return false;

    // The last component starts after the last separator, or after the drive's colon; its last
    // dot starts the extension.
    const char* separator = FindLastOf(sys, path, "\\/");
    size_t componentStart = separator ? static_cast<size_t>(separator - path) + 1
                            : (CharLen(sys, path) == 1 && path[1] == ':') ? 2
                                                                          : 0;
    const char* dot = FindLastOf(sys, path + componentStart, ".");
    size_t keep = dot ? static_cast<size_t>(dot - path) : len;
    // Windows makes "Tools " as "Tools", while every path composed from the name would keep the
    // blank inside: the name loses its trailing blanks and dots here, and one made only of them
    // is no name.
    char name[kMaxPath];
    std::memcpy(name, path, keep);
    name[keep] = '\0';
    TrimTrailingMb(sys, name + componentStart, " .");
    if (name[componentStart] == '\0' && keep != componentStart) return false;
    return out.Assign(name);
}

bool RefuseExistingFolder(System& sys, const char* currentFolder, const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    Path path;
    if (!path.Join(sys, currentFolder ? currentFolder : "", name)) return false;
    if (!IsFolder(sys, path.c_str())) return false;
    sys.MessageBoxById(IDS_FOLDER_EXISTS, kMbIconHand);
    return true;
}

void BrowseStartFolder(System& sys, const char* installFolder, bool win98se,
                       char (&out)[kMaxPath]) {
    if (installFolder && installFolder[0] && IsFolder(sys, installFolder) &&
        CopyStr(out, sizeof out, installFolder))
        return;
    ProgramFilesFolder(sys, win98se, out);
}

void NewFolderStartDir(System& sys, const char* installFolder, bool win98se,
                       char (&out)[kMaxPath]) {
    if (installFolder && installFolder[0] && CopyStr(out, sizeof out, installFolder)) return;
    ProgramFilesFolder(sys, win98se, out);
}

}  // namespace ql

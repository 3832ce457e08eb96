// Relocation to a temporary copy and self-deletion of that copy.
#include "uninstall/Relocation.h"

#include "base/MbText.h"
#include "base/Path.h"
#include "base/Str.h"
#include "resource.h"

namespace ql {

namespace {

// Room for the copy's command line: three quoted paths of up to 259 characters (the copy, the
// log, the folder) and the switches between them, so that no path the platform can give is
// ever cut or refused for length.
constexpr size_t kCommandLineCap = 3 * (kMaxPath + 2) + 24;

// The drive and directory of a full file path, that is everything up to and including its last
// separator (the C runtime's _splitpath joined again). False when there is no separator.
bool FolderOf(System& sys, const char* path, Path& folder) {
    const char* last = FindLastOf(sys, path, "\\/");
    if (!last) return false;
    const size_t n = static_cast<size_t>(last - path) + 1;
    if (n >= folder.capacity()) return false;
    std::memcpy(folder.buffer(), path, n);
    folder.buffer()[n] = '\0';
    return true;
}

// Characters that command.com would read as a separator, a redirection, a pipe, an escape or a
// variable: a path holding any of them could make "del" delete something else.
bool SafeForCommandCom(const char* path) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        if (*p <= ' ' || std::strchr("&|<>^\"%;,=", *p) != nullptr) return false;
    }
    return true;
}

}  // namespace

bool HandOverForDeletion(System& sys, const char* path) {
    const Status moved = sys.MoveFileDelayUntilReboot(path);
    if (moved.error() != kErrorCallNotImplemented) return static_cast<bool>(moved);
    // Windows 9x deletes at its next start, before long names are known, the file of every
    // "NUL=" line of WININIT.INI's [rename] section: the line names the short form, beside those
    // of other programs. Its profile functions keep the file in a cache; flushed at once, a
    // program that edits the file directly meanwhile loses neither our line nor its own.
    char shortPath[kMaxPath];
    if (!sys.GetShortPathName(path, shortPath, sizeof shortPath) ||
        !sys.AddProfileLine("rename", "NUL", shortPath, kWinInitName))
        return false;
    sys.FlushProfile(kWinInitName);
    return true;
}

void Relaunch(System& sys, bool quiet, const char* logPath) {
    Path tempFile;
    Path ownPath;
    // The own path first: a program whose path the system cannot give (its folder was moved
    // to a path past the limit) stops before it has made anything.
    if (!sys.GetModuleFileName(ownPath.buffer(), ownPath.capacity())) {
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbOk);
        return;
    }
    // A temporary folder or file that cannot be made shows up as a failed copy; a copy that will
    // never run does not stay.
    const bool made = MakeTempFile(sys, tempFile);
    if (!made || !sys.CopyFile(ownPath.c_str(), tempFile.c_str()) ||
        !sys.SetFileAttributes(tempFile.c_str(), kAttrHidden)) {
        if (made) sys.DeleteFile(tempFile.c_str());
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbOk);
        return;
    }
    // Handed over for deletion before it runs, so that a copy ended by force does not stay for
    // ever; the copy hands itself over again at its end.
    HandOverForDeletion(sys, tempFile.c_str());

    // The copy uninstalls the folder where this executable lies, whatever the registry says.
    // Switches go before the folder: a quoted folder ends in \", which the C runtime reads as a
    // quote inside the quotes, so that everything after it would become part of the folder.
    Path folder;
    char commandLine[kCommandLineCap] = "";
    if (!FolderOf(sys, ownPath.c_str(), folder) ||
        !AppendQuotedIfBlank(commandLine, sizeof commandLine, tempFile.c_str()) ||
        (quiet && !AppendStr(commandLine, sizeof commandLine, " /quiet")) ||
        (logPath[0] && (!AppendStr(commandLine, sizeof commandLine, " /LOG=") ||
                        !AppendQuotedIfBlank(commandLine, sizeof commandLine, logPath))) ||
        !AppendStr(commandLine, sizeof commandLine, " -u") ||
        !AppendQuotedIfBlank(commandLine, sizeof commandLine, folder.c_str())) {
        sys.DeleteFile(tempFile.c_str());
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbIconHand);
        return;
    }

    // The application name is the plain path: the system does not unquote it. A quiet run waits
    // for the copy, so that a deployment tool waiting for this process sees the uninstallation
    // done, and ends with the copy's exit code. Its mutex is given up but its handle kept, so
    // that the name stays taken and only the copy, which takes it over, can have it.
    uint32_t copyExit = 0;
    sys.ReleaseInstanceMutex(quiet);
    if (!sys.CreateProcess(tempFile.c_str(), commandLine, false,
                           kCreateDefaultErrorMode | kCreateNewProcessGroup | kNormalPriorityClass,
                           kSwShowNormal, quiet ? &copyExit : nullptr)) {
        sys.DeleteFile(tempFile.c_str());  // nothing runs from it
        sys.MessageBoxById(IDS_UNINSTALL_INFO_FAILED, kMbIconHand);
        return;
    }
    sys.NoteExitCode(copyExit);
}

void SelfDelete(System& sys, const char* uninstallDir, bool win98se) {
    if (uninstallDir == nullptr || uninstallDir[0] == '\0') return;
    Path ownPath, temp;
    // Only the copy the relaunch made is handed over: a hidden "QLT" file in the temporary
    // folder. Started with "-u" from any other file (the installed Install.exe, the
    // setup program), the process leaves its file alone.
    if (!sys.GetModuleFileName(ownPath.buffer(), ownPath.capacity()) ||
        !sys.GetTempPath(temp.buffer(), temp.capacity()) || !temp.Append("QLT") ||
        !StartsWithNoCase(sys, ownPath.c_str(), temp.c_str()) ||
        (sys.GetFileAttributes(ownPath.c_str()) & (kAttrHidden | kAttrDirectory)) != kAttrHidden)
        return;
    // Deleted at the next system start, should nothing delete it sooner.
    HandOverForDeletion(sys, ownPath.c_str());
    if (!win98se) return;
    // Windows 98 SE need not wait so long: a hidden interpreter deletes it as soon as this
    // process has ended. The copy was made hidden, and the interpreter's "del" leaves hidden
    // files alone.
    sys.SetFileAttributes(ownPath.c_str(), kAttrNormal);
    // command.com splits its line at blanks and knows no quotes for "del", so the file is named
    // by its short form, and only when that form holds nothing the interpreter would act on.
    Path shortPath;
    char command[kMaxPath] = "";
    if (!sys.GetShortPathName(ownPath.c_str(), shortPath.buffer(), shortPath.capacity()) ||
        shortPath.empty() || !SafeForCommandCom(shortPath.c_str()) ||
        !AppendStr(command, sizeof command, "command.com /c del ") ||
        !AppendStr(command, sizeof command, shortPath.c_str())) {
        return;
    }
    sys.CreateProcess(nullptr, command, true, 0, kSwHide);
}

}  // namespace ql

// Path and name editing for the installation. Every scan steps over double-byte characters of the
// ANSI code page, whose trail bytes may equal '\\' or '|'.
#include "install/InstallNames.h"

#include <cstring>

#include "base/MbText.h"
#include "base/Str.h"
#include "package/SetupIni.h"
#include "platform/System.h"

namespace ql {

const char* FindExtension(CodePage& cp, const char* path) {
    // The last dot after the last separator, with no blank after it (a blank makes the dot part
    // no extension).
    const char* end = path + std::strlen(path);
    const char* dot = FindLastOf(cp, path, ".\\");
    if (!dot || *dot != '.' || HasSingleByteChar(cp, dot, ' ')) return end;
    return dot;
}

void RemoveExtension(CodePage& cp, char* path) {
    *const_cast<char*>(FindExtension(cp, path)) = '\0';
}

bool RenameExtension(CodePage& cp, char* path, size_t cap, const char* ext) {
    size_t at = static_cast<size_t>(FindExtension(cp, path) - path);
    size_t n = std::strlen(ext);
    if (at + n >= cap) return false;
    std::memcpy(path + at, ext, n + 1);
    return true;
}

bool IsUsableSoftName(CodePage& cp, const char* name) {
    for (const char* p = name; *p; p += CharLen(cp, p))
        if (CharLen(cp, p) == 1 && IsForbiddenInFileName(static_cast<unsigned char>(*p)))
            return false;
    // "..", " " or ".lnk" would name the special folder itself, its parent, or the parent key of
    // every program's uninstall entry.
    char stem[kMaxPath];
    if (!CopyStr(stem, sizeof stem, name)) return false;
    RemoveExtension(cp, stem);
    for (const char* p = stem; *p; ++p)
        if (*p != '.' && *p != ' ') return true;
    return false;
}

namespace {

// Both names from one configured name; false when it cannot serve as the key's last element.
bool DeriveSoftNames(CodePage& cp, char* configured, SoftNames& out) {
    // A character cut short at the end would swallow the dot of ".lnk" as its trail byte.
    DropCutLeadByte(cp, configured);
    if (!configured[0] || !IsUsableSoftName(cp, configured)) return false;
    CopyStr(out.linkName, sizeof out.linkName, configured);
    if (!RenameExtension(cp, out.linkName, sizeof out.linkName, ".lnk")) out.linkName[0] = '\0';
    CopyStr(out.softwareName, sizeof out.softwareName, configured);
    RemoveExtension(cp, out.softwareName);
    ProfileReadBackForm(out.softwareName);
    const size_t n = std::strlen(out.softwareName);
    return n > 0 && n <= kMaxKeyNameLength;
}

}  // namespace

void ReadSoftNames(Profile& profile, CodePage& cp, const char* iniPath, SoftNames& out) {
    char configured[kMaxPath] = {};
    profile.ReadProfileString(kOtherSection, kSoftNameKey, "", configured, sizeof configured,
                              iniPath);
    configured[sizeof configured - 1] = '\0';
    if (!DeriveSoftNames(cp, configured, out)) {
        CopyStr(configured, sizeof configured, kDefaultSoftName);
        DeriveSoftNames(cp, configured, out);
    }
}

void ProfileReadBackForm(char* value) {
    // The profile reader trims blanks and tabs around a value and then takes off one pair of
    // matching quotes that enclose it. Applied until nothing changes, the result reads back as
    // itself, so the key named after it is the one the uninstaller will look for.
    for (;;) {
        size_t n = std::strlen(value);
        size_t start = 0;
        while (start < n && (value[start] == ' ' || value[start] == '\t')) ++start;
        while (n > start && (value[n - 1] == ' ' || value[n - 1] == '\t')) --n;
        bool quoted = n - start >= 2 && (value[start] == '\'' || value[start] == '"') &&
                      value[n - 1] == value[start];
        if (quoted) {
            ++start;
            --n;
        }
        std::memmove(value, value + start, n - start);
        value[n - start] = '\0';
        if (!quoted && start == 0) return;
    }
}

}  // namespace ql

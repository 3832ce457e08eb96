// Path and name editing for the installation. Every scan steps over double-byte characters of the
// ANSI code page, whose trail bytes may equal '\\' or '|'.
#include "install/InstallNames.h"

#include <cstring>

#include "base/MbText.h"
#include "base/Str.h"
#include "platform/System.h"

namespace ql {

const char* FindExtension(System& sys, const char* path) {
    // The last dot after the last separator, with no blank after it (a blank makes the dot part
    // no extension).
    const char* end = path + std::strlen(path);
    const char* dot = FindLastOf(sys, path, ".\\");
    if (!dot || *dot != '.' || HasSingleByteChar(sys, dot, ' ')) return end;
    return dot;
}

void RemoveExtension(System& sys, char* path) {
    *const_cast<char*>(FindExtension(sys, path)) = '\0';
}

bool RenameExtension(System& sys, char* path, size_t cap, const char* ext) {
    size_t at = static_cast<size_t>(FindExtension(sys, path) - path);
    size_t n = std::strlen(ext);
    if (at + n >= cap) return false;
    std::memcpy(path + at, ext, n + 1);
    return true;
}

bool QuoteSpaces(char* path, size_t cap) {
    if (!std::strchr(path, ' ')) return true;  // a blank is never a trail byte
    size_t n = std::strlen(path);
    if (n + 2 >= cap) return false;
    std::memmove(path + 1, path, n);
    path[0] = '"';
    path[n + 1] = '"';
    path[n + 2] = '\0';
    return true;
}

bool IsUsableSoftName(System& sys, const char* name) {
    for (const char* p = name; *p; p += CharLen(sys, p))
        if (CharLen(sys, p) == 1 && IsForbiddenInFileName(static_cast<unsigned char>(*p))) return false;
    // "..", " " or ".lnk" would name the special folder itself, its parent, or the parent key of
    // every program's uninstall entry.
    char stem[kMaxPath];
    if (!CopyStr(stem, sizeof stem, name)) return false;
    RemoveExtension(sys, stem);
    for (const char* p = stem; *p; ++p)
        if (*p != '.' && *p != ' ') return true;
    return false;
}

namespace {

// Both names from one configured name; false when it cannot serve as the key's last element.
bool DeriveSoftNames(System& sys, char* configured, SoftNames& out) {
    // A character cut short at the end would swallow the dot of ".lnk" as its trail byte.
    DropCutLeadByte(sys, configured);
    if (!configured[0] || !IsUsableSoftName(sys, configured)) return false;
    CopyStr(out.linkName, sizeof out.linkName, configured);
    if (!RenameExtension(sys, out.linkName, sizeof out.linkName, ".lnk")) out.linkName[0] = '\0';
    CopyStr(out.softwareName, sizeof out.softwareName, configured);
    RemoveExtension(sys, out.softwareName);
    ProfileReadBackForm(out.softwareName);
    const size_t n = std::strlen(out.softwareName);
    return n > 0 && n <= kMaxKeyNameLength;
}

}  // namespace

void ReadSoftNames(System& sys, const char* iniPath, SoftNames& out) {
    char configured[kMaxPath] = {};
    sys.ReadProfileString("OTHER", "SOFTNAME", "", configured, sizeof configured, iniPath);
    configured[sizeof configured - 1] = '\0';
    if (!DeriveSoftNames(sys, configured, out)) {
        CopyStr(configured, sizeof configured, kDefaultSoftName);
        DeriveSoftNames(sys, configured, out);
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

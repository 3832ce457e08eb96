// In-memory System: see FakeSystem.h for what it models.
#include "FakeSystem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "package/IniWriter.h"
#include "package/Ini.h"

namespace ql {
namespace {

// Attribute value given to every file this fake creates or rewrites: CreateAlways,
// GetTempFileName, profile writes and saved links all set it, replacing any earlier attributes.
constexpr uint32_t kAttrArchive = 0x20;
// Returned by FakeReadableFile::Read when a planted read fault marked to fail lies inside the
// range about to be read.
constexpr uint32_t kErrorReadFault = 30;
// Set by FakeWritableFile::Write when Accept takes fewer bytes than asked, and returned by
// CopyFile and WriteProfileString when the free space cannot hold the growth.
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorInvalidName = 123;
// Bytes 1 to 31 that Key refuses anywhere in a path. NUL is not in the set: it ends the C string,
// and FindChar skips a zero byte so strchr's match on the terminator never counts.
constexpr char kControlChars[] =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10"
    "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f";
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorDirectory = 267;
constexpr uint32_t kErrorMoreData = 234;
constexpr uint32_t kErrorKeyDeleted = 1018;
constexpr uint32_t kErrorMrMidNotFound = 317;
constexpr uint32_t kErrorBadPathname = 161;
// The error every call gets once Ends finds the call budget used up, as if the process had been
// ended by force.
constexpr uint32_t kErrorProcessAborted = 1067;

// A key path is relative to its root: one that starts with a separator is refused.
bool RootedKey(const char* subkey) { return subkey && subkey[0] == '\\'; }

// Turns a null C string into an empty one, so logs and records built from optional arguments can
// be concatenated without a null check.
std::string S(const char* p) { return p ? p : ""; }

}  // namespace

// ---------------------------------------------------------------- open files and objects

class FakeReadableFile : public ReadableFile {
public:
    // Holds the node's key, not a pointer, and looks the node up on every call; the open count
    // taken by OpenForRead is given back when the object goes, and if the node is gone by then
    // nothing is counted.
    FakeReadableFile(FakeSystem& sys, std::string key) : m_sys(sys), m_key(std::move(key)) {}
    ~FakeReadableFile() override {
        if (FakeSystem::Node* n = m_sys.Find(m_key)) --n->openCount;
    }
    // A planned Length failure is reported first; otherwise the length is the node's current byte
    // count, so bytes written through another handle later are seen.
    Status Length(uint64_t& length) override {
        if (m_sys.Failing(FakeSystem::Op::Length)) return m_sys.Outcome(false);
        length = m_sys.Find(m_key)->bytes.size();
        return Status();
    }
    // Read faults with an empty path apply to every file. A fault whose offset falls inside the
    // range to be read either fails the whole read or shortens it to end just before the offset.
    // With several faults the nearest one wins whatever their order: faults at 30 and 20 over a
    // 50-byte read from 0 leave take at 20. A read starting at the fault offset then gets 0 bytes,
    // which the reader sees as the end of the file.
    Status Read(void* buffer, uint32_t n, uint32_t& got) override {
        got = 0;
        const std::string& bytes = m_sys.Find(m_key)->bytes;
        // A position at or past the end, which Seek allows, reads 0 bytes without error.
        uint64_t take = m_pos < bytes.size() ? std::min<uint64_t>(n, bytes.size() - m_pos) : 0;
        for (const FakeSystem::ReadFault& f : m_sys.m_readFaults) {
            if (!f.path.empty() && f.path != m_key) continue;
            if (f.offset >= m_pos && f.offset < m_pos + take) {
                if (f.fail) return m_sys.Failed(kErrorReadFault);
                take = f.offset - m_pos;
            }
        }
        if (take) std::memcpy(buffer, bytes.data() + m_pos, static_cast<size_t>(take));
        m_pos += take;
        got = static_cast<uint32_t>(take);
        return Status();
    }
    // The position is not checked against the length: seeking beyond the end succeeds and later
    // reads return nothing.
    Status Seek(uint64_t position) override {
        if (m_sys.Failing(FakeSystem::Op::Seek)) return m_sys.Outcome(false);
        m_pos = position;
        return Status();
    }

private:
    FakeSystem& m_sys;
    std::string m_key;
    uint64_t m_pos = 0;
};

class FakeWritableFile : public WritableFile {
public:
    // CreateAlways sets the node's open count to 1 before making this object; Close gives it back
    // once and sets m_closed so the destructor does not give it back a second time.
    FakeWritableFile(FakeSystem& sys, std::string key) : m_sys(sys), m_key(std::move(key)) {}
    ~FakeWritableFile() override {
        if (!m_closed) {
            if (FakeSystem::Node* n = m_sys.Find(m_key)) --n->openCount;
        }
    }
    // Order matters: a closed handle fails before the call is counted, then Ends may end the
    // process, then a planned failure is used. Accept clips the write to the free space and the
    // accepted part is still appended. A short but nonzero write succeeds with written below n and
    // the last error set to disk full: 16 bytes with 10 free appends 10 and returns success; with
    // 0 free it fails. A write of 0 bytes always succeeds.
    Status Write(const void* data, uint32_t n, uint32_t& written) override {
        written = 0;
        if (m_closed) return m_sys.Failed(6);  // ERROR_INVALID_HANDLE
        if (m_sys.Ends()) return m_sys.Outcome(false);
        if (m_sys.Failing(FakeSystem::Op::Write)) return m_sys.Outcome(false);
        uint64_t accepted = m_sys.Accept(n);
        FakeSystem::Node* node = m_sys.Find(m_key);
        node->bytes.append(static_cast<const char*>(data), static_cast<size_t>(accepted));
        written = static_cast<uint32_t>(accepted);
        m_sys.Log("Write " + node->path + " " + std::to_string(accepted));
        if (accepted < n) {
            m_sys.m_lastError = kErrorDiskFull;
            return m_sys.Outcome(accepted > 0);
        }
        return Status();
    }
    // Once the process has ended the handle stays open and counted; only the destructor gives the
    // open count back then. A planned CloseFile failure is reported after the handle is already
    // closed and the data kept.
    Status Close() override {
        if (m_closed) return m_sys.Failed(6);
        if (m_sys.Ends()) return m_sys.Outcome(false);  // the handle goes with the process
        m_closed = true;
        FakeSystem::Node* node = m_sys.Find(m_key);
        --node->openCount;
        m_sys.Log("Close " + node->path);
        return m_sys.Outcome(!m_sys.Failing(FakeSystem::Op::CloseFile));
    }

private:
    FakeSystem& m_sys;
    std::string m_key;
    bool m_closed = false;
};

class FakeShellLink : public ShellLink {
public:
    // Each link object stands for one COM initialization counted in CreateShellLink; its
    // destructor counts the matching uninitialization.
    explicit FakeShellLink(FakeSystem& sys) : m_sys(sys) {}
    ~FakeShellLink() override { ++m_sys.comUninitializations; }
    Status Save(const char* linkPath, const char* target, const char* icon, int iconIndex,
                const char* arguments, const char* workingDirectory) override {
        // A save cut by the end of the process: while m_deadCalls is 1, and the link's folder
        // exists, a file holding only the first m_linkLeft bytes of the link's contents is left
        // behind. ReadTarget refuses such a file, since it is not exactly what a full save writes.
        if (m_sys.Ends()) {
            std::string key = m_sys.Key(linkPath);
            const FakeSystem::Node* parent = m_sys.Find(m_sys.ParentKey(key));
            if (m_sys.m_deadCalls == 1 && !key.empty() && parent && parent->folder) {
                const std::string left =
                    FakeSystem::LinkBytes(S(target)).substr(0, m_sys.m_linkLeft);
                m_sys.m_nodes[key] = {
                    m_sys.FullPath(linkPath), false, left, kAttrArchive, 0, false};
            }
            return m_sys.Outcome(false);
        }
        // Every save that gets past Ends is recorded, also one that then fails; saved is set true
        // only at the end, when the file is in place.
        FakeSystem::LinkRecord r;
        r.linkPath = S(linkPath);
        r.target = S(target);
        r.icon = S(icon);
        r.iconIndex = iconIndex;
        r.hasArguments = arguments != nullptr;
        r.arguments = S(arguments);
        r.workingDirectory = S(workingDirectory);
        m_sys.Log("SaveShellLink " + r.linkPath);
        m_sys.links.push_back(r);
        if (m_sys.Failing(FakeSystem::Op::ShellLinkSave)) return m_sys.Outcome(false);
        std::string key = m_sys.Key(linkPath);
        if (key.empty()) return m_sys.Outcome(false);
        FakeSystem::Node* parent = m_sys.Find(m_sys.ParentKey(key));
        if (!parent || !parent->folder) return m_sys.Failed(kErrorPathNotFound);
        FakeSystem::Node* old = m_sys.Find(key);
        // An existing folder or read-only file is refused with access denied before a locked or
        // open file is refused with a sharing violation.
        if (old && (old->folder || (old->attributes & kAttrReadOnly)))
            return m_sys.Failed(kErrorAccessDenied);
        if (old && (old->locked || old->openCount)) return m_sys.Failed(kErrorSharingViolation);
        FakeSystem::Node& n = m_sys.m_nodes[key];
        n.path = m_sys.FullPath(linkPath);
        n.folder = false;
        n.bytes = FakeSystem::LinkBytes(r.target);
        n.attributes = kAttrArchive;
        m_sys.links.back().saved = true;
        return Status();
    }
    // A file counts as a link only when it is exactly LinkBytes of some path: the path is taken as
    // the bytes between LinkBytes("")'s header and the final byte, and LinkBytes is rebuilt from
    // it and compared. Cut or foreign files fail with code 0; a link to an empty path fails with
    // file not found; a target that does not fit cap fails with insufficient buffer and leaves the
    // buffer empty.
    Status ReadTarget(const char* linkPath, char* target, size_t cap) override {
        if (cap) target[0] = '\0';
        std::string key;
        const FakeSystem::Node* n = m_sys.Existing(linkPath, key);
        if (!n) return Status::Failure(m_sys.m_lastError);
        if (n->folder) return Status::Failure(kErrorAccessDenied);
        if (n->locked) return Status::Failure(kErrorSharingViolation);
        // Exactly what Save writes for some path; any other file is no link (E_FAIL, no code of
        // the system).
        const std::string& bytes = n->bytes;
        const size_t head = FakeSystem::LinkBytes("").size() - 1;
        const std::string path =
            bytes.size() > head ? bytes.substr(head, bytes.size() - head - 1) : "";
        if (bytes != FakeSystem::LinkBytes(path)) return Status::Failure(0);
        if (path.empty()) return Status::Failure(kErrorFileNotFound);
        if (!FakeSystem::CopyOut(path, target, cap))
            return Status::Failure(kErrorInsufficientBuffer);
        return Status();
    }

private:
    FakeSystem& m_sys;
};

class FakeRegistryKey : public RegistryKey {
public:
    // Holds the upper-case key name. The key may be deleted while this object lives; a later Set
    // then fails with the key-deleted error instead of making the key again.
    FakeRegistryKey(FakeSystem& sys, std::string key) : m_sys(sys), m_key(std::move(key)) {}
    // Stored as type 1 with its terminating NUL among the bytes, the same form AddStringValue
    // gives, so QueryStringLM reads both alike.
    Status SetString(const char* name, const char* value) override {
        return Set(name, 1, S(value) + std::string(1, '\0'), "SetString", S(value));
    }
    // Four bytes, lowest first, as type 4: the value 0x01020304 is stored as 04 03 02 01.
    Status SetDword(const char* name, uint32_t value) override {
        std::string bytes;
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        return Set(name, 4, bytes, "SetDword", std::to_string(value));
    }

private:
    // The write is logged before the planned failure and the missing-key check, so refused writes
    // still appear in the log. The logged path is the key's stored spelling when it exists, else
    // the upper-case name. Values are filed under the upper-case name, so names that differ only
    // in case replace one another and the last spelling is kept.
    Status Set(const char* name, uint32_t type, const std::string& bytes, const char* what,
               const std::string& shown) {
        if (m_sys.Ends()) return m_sys.Outcome(false);
        auto it = m_sys.m_registry.find(m_key);
        m_sys.Log(std::string(what) + " " +
                  (it != m_sys.m_registry.end() ? it->second.path : m_key) + "\\" + S(name) + "=" +
                  shown);
        if (m_sys.Failing(FakeSystem::Op::RegistrySetValue)) return m_sys.Outcome(false);
        if (it == m_sys.m_registry.end()) return m_sys.Failed(kErrorKeyDeleted);
        FakeSystem::RegValue& v = it->second.values[m_sys.Upper(S(name))];
        v.name = S(name);
        v.type = type;
        v.bytes = bytes;
        return Status();
    }

    FakeSystem& m_sys;
    std::string m_key;
};

// ---------------------------------------------------------------- construction

FakeSystem::FakeSystem() {
    // The simulated machine starts with only the root of drive C; every other folder comes from
    // the calls below or from the test.
    m_nodes["C:\\"] = Node{"C:\\", true, "", kAttrDirectory, 0, false};
    // SetVersion also drops planned extended-version failures, so the default is Windows 2000 with
    // both version calls working.
    SetWindows2000();
    SetSpecialFolder(kCsidlPrograms, "C:\\Documents and Settings\\user\\Start Menu\\Programs");
    SetSpecialFolder(kCsidlStartup,
                     "C:\\Documents and Settings\\user\\Start Menu\\Programs\\Startup");
    SetSpecialFolder(kCsidlDesktopDirectory, "C:\\Documents and Settings\\user\\Desktop");
    SetSpecialFolder(kCsidlProgramFiles, "C:\\Program Files");
    AddFolder("C:\\TEMP");
    AddFolder("C:\\WINDOWS");
    // The running program's own image: CreateAlways, CopyFile and DeleteFileNow refuse to replace
    // or remove it while IsRunningProgram matches it.
    AddFile(m_modulePath, "MZ installer image");
    // Texts FormatSystemMessage hands out, each ending in CR LF as the system's own; any code not
    // listed fails with the message-not-found error.
    m_systemMessages[2] = "The system cannot find the file specified.\r\n";
    m_systemMessages[3] = "The system cannot find the path specified.\r\n";
    m_systemMessages[5] = "Access is denied.\r\n";
    m_systemMessages[32] =
        "The process cannot access the file because it is being used by another process.\r\n";
    m_systemMessages[112] = "There is not enough space on the disk.\r\n";
    m_systemMessages[123] =
        "The filename, directory name, or volume label syntax is incorrect.\r\n";
    m_systemMessages[183] = "Cannot create a file when that file already exists.\r\n";
    m_systemMessages[206] = "The filename or extension is too long.\r\n";
}

FakeSystem::~FakeSystem() = default;

// ---------------------------------------------------------------- paths

size_t FakeSystem::FindChar(const std::string& s, const char* set, size_t from) const {
    // Steps by characters of the code page, so a trail byte that equals a character of the set is
    // never matched: in code page 932 "\x83\x5C" is stepped over whole and its 0x5C is not found
    // as a backslash.
    for (size_t i = from; i < s.size(); i = NextChar(s, i)) {
        if (s[i] && std::strchr(set, s[i])) return i;
    }
    return std::string::npos;
}

// Only bytes that start a character are compared; npos when c never starts one.
size_t FakeSystem::FindLastChar(const std::string& s, char c) const {
    size_t found = std::string::npos;
    for (size_t i = 0; i < s.size(); i = NextChar(s, i)) {
        if (s[i] == c) found = i;
    }
    return found;
}

// True only when the last character is a single byte equal to c. In code page 932 "C:\\\x83\x5C"
// has its last character start at 3, and 3 + 1 is not 5, so it does not end in a backslash.
bool FakeSystem::EndsWithChar(const std::string& s, char c) const {
    size_t last = std::string::npos;
    for (size_t i = 0; i < s.size(); i = NextChar(s, i)) last = i;
    return last != std::string::npos && last + 1 == s.size() && s[last] == c;
}

// A double-byte character counts once, so the path limits in Key and GetTempFileName compare
// characters, as the comment in Key says, and not bytes.
size_t FakeSystem::CountChars(const std::string& s) const {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i = NextChar(s, i)) ++n;
    return n;
}

// Only single-byte characters are folded, through FoldLetter; a lead byte is left and NextChar
// jumps over its trail byte, so a trail byte that looks like a letter keeps its case. The length
// never changes, which AddFolder and AddFile rely on when they cut the stored path at the key's
// parent length.
std::string FakeSystem::Upper(const std::string& s) const {
    std::string r = s;
    for (size_t i = 0; i < r.size(); i = NextChar(r, i)) {
        if (!IsLead(static_cast<unsigned char>(r[i]))) r[i] = FoldLetter(r[i]);
    }
    return r;
}

// Needs room for the string and its NUL: "abc" fails with cap 3 and fits with cap 4. On failure
// the buffer is left empty when it has any room at all.
bool FakeSystem::CopyOut(const std::string& s, char* buffer, size_t cap) {
    if (s.size() + 1 > cap) {
        if (cap) buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return true;
}

// Keeps the case of the given names; Key upper-cases this same result to make the map key.
std::string FakeSystem::FullPath(const std::string& path) const {
    return Canonical(Absolute(path));
}

// Three forms: with a drive letter, rooted on the current drive, or relative to the current
// folder. m_cwd is expected to begin with a drive letter and a colon. "C:name" is taken relative
// to m_cwd only when m_cwd is on the same drive, else relative to that drive's root. ".." at the
// root stays at the root.
std::string FakeSystem::Absolute(const std::string& path) const {
    std::string p = path;
    for (size_t i = 0; i < p.size(); i = NextChar(p, i)) {
        if (p[i] == '/') p[i] = '\\';
    }
    std::string drive, rest;
    if (p.size() >= 2 && p[1] == ':') {
        drive = p.substr(0, 2);
        rest = p.substr(2);
        if (rest.empty() || rest[0] != '\\') {
            // "C:name": relative to the current folder when it is on that drive.
            rest =
                (Upper(drive) == Upper(m_cwd.substr(0, 2)) ? m_cwd.substr(2) + "\\" : "\\") + rest;
        }
    } else if (!p.empty() && p[0] == '\\') {
        drive = m_cwd.substr(0, 2);
        rest = p;
    } else {
        drive = m_cwd.substr(0, 2);
        rest = m_cwd.substr(2) + "\\" + p;
    }
    // Only the drive letter is upper-cased here; the names keep their case.
    drive[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
    std::vector<std::string> parts;
    size_t i = 0;
    // The <= bound visits the element after the last separator too, even when it is empty, so that
    // element is the one marked last.
    while (i <= rest.size()) {
        size_t j = FindChar(rest, "\\", i);
        if (j == std::string::npos) j = rest.size();
        std::string e = rest.substr(i, j - i);
        bool last = j == rest.size();  // no separator follows
        i = j + 1;
        if (e.empty() || e == ".") continue;
        if (e == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        // The platform drops every blank and dot that ends the last name, but of any other
        // name (one a separator follows) only a single dot: "Quillet \x" is not in "Quillet".
        if (last) {
            while (EndsWithChar(e, ' ') || EndsWithChar(e, '.')) e.pop_back();
        } else if (EndsWithChar(e, '.')) {
            e.pop_back();
        }
        if (!e.empty()) parts.push_back(e);
    }
    // Always a drive, a backslash and the names joined by single backslashes: the root alone is
    // "C:\\", and nothing ends in a separator.
    std::string r = drive + "\\";
    for (size_t k = 0; k < parts.size(); ++k) r += (k ? "\\" : "") + parts[k];
    return r;
}

// Returns the upper-case canonical key, or an empty string with m_lastError set: no path gives
// path not found; a control character, a wildcard, a quote, an angle bracket, a bar or a misplaced
// colon gives invalid name; a given or absolute path of maxLen characters or more gives the
// too-long error.
std::string FakeSystem::Key(const char* path, size_t maxLen, uint32_t fileAsFolder) {
    if (!path || !*path) {
        m_lastError = kErrorPathNotFound;
        return "";
    }
    // A colon only after a drive letter; no control character anywhere (none is a trail byte).
    const std::string given = path;
    const size_t colon = FindChar(given, ":"), npos = std::string::npos;
    // A colon is allowed only at index 1: "a:b" names drive a, while "C:\\a:b" is refused for its
    // second colon.
    if (FindChar(given, kControlChars) != npos || FindChar(given, "*?\"<>|") != npos ||
        (colon != npos && (colon != 1 || FindChar(given, ":", 2) != npos))) {
        m_lastError = kErrorInvalidName;
        return "";
    }
    // The limits count the characters of the UTF-16 name, not the bytes.
    std::string full = Absolute(given);
    if (CountChars(given) >= maxLen || CountChars(full) >= maxLen) {
        m_lastError = kErrorFilenameExcedRange;
        return "";
    }
    std::string key = Upper(Canonical(full));
    // A separator at the end makes the name a folder's: a file of that name is no such thing
    // (123 on opening it, 3 for its attributes, 183 for a folder to be made there).
    bool endsInSeparator = EndsWithChar(given, '\\') || EndsWithChar(given, '/');
    // The root is skipped: "C:\\" ends in a separator but is always a folder. fileAsFolder is the
    // error the caller wants for a file named as a folder; GetFileAttributes passes path not
    // found, CreateDirectoryNow already exists, and GetShortPathName 0, which turns the check off.
    const Node* n = endsInSeparator && key.size() > 3 ? Find(key) : nullptr;
    if (n && !n->folder && fileAsFolder) {
        m_lastError = fileAsFolder;
        return "";
    }
    return key;
}

// Expects an absolute path beginning with its drive letter, as Absolute makes it. The drive alias
// is applied first, then at most one SetShortPath form, then each derived short element.
std::string FakeSystem::Canonical(const std::string& absolute) const {
    std::string p = absolute;
    // A path through a drive alias names the files of its folder.
    auto alias = m_driveAliases.find(p[0]);
    // With drive S aliased to "C:\\Real", "S:\\a" becomes "C:\\Real\\a" and "S:\\" becomes
    // "C:\\Real".
    if (alias != m_driveAliases.end()) {
        std::string rest = p.substr(3);
        p = alias->second;
        if (!rest.empty()) p += (EndsWithChar(p, '\\') ? "" : "\\") + rest;
    }
    // Short forms given by SetShortPath, for the whole path or one of its folders.
    std::string up = Upper(p);
    // m_shortPaths maps a long key to its short form. A short form matches only at a separator or
    // at the end of the path, and the first match is replaced by the node's stored spelling, or by
    // the key itself when no such node exists.
    for (const auto& kv : m_shortPaths) {
        std::string s = Upper(kv.second);
        if (up.compare(0, s.size(), s) == 0 && (up.size() == s.size() || up[s.size()] == '\\')) {
            const Node* n = Find(kv.first);
            p = (n ? n->path : kv.first) + p.substr(s.size());
            break;
        }
    }
    // A derived short element (NAME~1.EXT) stands for the existing name it was made from.
    if (FindChar(p, "~") == std::string::npos) return p;
    std::string out = p.substr(0, 3);
    size_t i = 3;
    while (i < p.size()) {
        size_t j = FindChar(p, "\\", i);
        if (j == std::string::npos) j = p.size();
        std::string e = p.substr(i, j - i);
        i = j + 1;
        std::string cand = out + (EndsWithChar(out, '\\') ? "" : "\\") + e;
        // An element with a tilde that names an existing node stays. Otherwise only the direct
        // children of the path so far are searched, in key order, for one whose derived short
        // element equals it: "C:\\PROGRA~1" becomes "C:\\Program Files" when that folder exists.
        // Every derived form ends in "~1", so of two names with the same short form the one whose
        // key sorts first wins; an element nothing matches stays as given.
        if (FindChar(e, "~") != std::string::npos && !Find(Upper(cand))) {
            std::string prefix = Upper(out);
            if (!EndsWithChar(prefix, '\\')) prefix += '\\';
            for (auto it = m_nodes.lower_bound(prefix);
                 it != m_nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
                // Entries deeper than one level below the prefix share it too and are skipped.
                if (FindChar(it->first, "\\", prefix.size()) != std::string::npos) continue;
                const std::string& long_ = it->second.path;
                if (ShortElement(long_.substr(FindLastChar(long_, '\\') + 1)) == Upper(e)) {
                    // The candidate becomes the child's whole stored path, so the path so far
                    // takes that node's spelling.
                    cand = long_;
                    break;
                }
            }
        }
        out = cand;
    }
    return out;
}

// The first n bytes of s, less a lead byte whose trail byte would be cut off: the system never
// makes a short name that ends in half a character.
std::string FakeSystem::CutChars(const std::string& s, size_t n) const {
    size_t i = 0;
    while (i < s.size() && NextChar(s, i) <= n) i = NextChar(s, i);
    return s.substr(0, i);
}

// An element already in 8.3 form, with no blank, a base of at most 8 bytes, an extension of at
// most 3 and no dot in the base, is kept as it is, case included: "quillet.exe" and "Setup.ini"
// stay.
std::string FakeSystem::ShortElement(const std::string& e) const {
    size_t dot = FindLastChar(e, '.');
    std::string base = dot == std::string::npos ? e : e.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : e.substr(dot + 1);
    if (FindChar(e, " ") == std::string::npos && base.size() <= 8 && ext.size() <= 3 &&
        FindChar(base, ".") == std::string::npos)
        return e;
    // Otherwise blanks and dots leave the base and blanks the extension, the base is cut to 6
    // bytes and the extension to 3, and both are upper-cased around "~1": "Program Files" becomes
    // "PROGRA~1" and "a.b.c" becomes "AB~1.C".
    std::string b;
    for (char c : base) {
        if (c != ' ' && c != '.') b += c;
    }
    std::string x;
    for (char c : ext) {
        if (c != ' ') x += c;
    }
    return Upper(CutChars(b, 6)) + "~1" + (x.empty() ? "" : "." + Upper(CutChars(x, 3)));
}

// Expects a key from Key: empty for a root or anything shorter, the root with its backslash for a
// child of the root ("C:\\A" gives "C:\\"), else everything before the last backslash. The search
// goes by characters, so in code page 932 "C:\\Q\x83\x5C\\X" gives "C:\\Q\x83\x5C" and not
// "C:\\Q\x83".
std::string FakeSystem::ParentKey(const std::string& key) const {
    if (key.size() <= 3) return "";
    size_t pos = FindLastChar(key, '\\');
    return pos == 2 ? key.substr(0, 3) : key.substr(0, pos);
}

FakeSystem::Node* FakeSystem::Find(const std::string& key) {
    auto it = m_nodes.find(key);
    return it == m_nodes.end() ? nullptr : &it->second;
}

const FakeSystem::Node* FakeSystem::Find(const std::string& key) const {
    auto it = m_nodes.find(key);
    return it == m_nodes.end() ? nullptr : &it->second;
}

// An empty module path matches no key, so every file can be replaced and removed.
bool FakeSystem::IsRunningProgram(const std::string& key) const {
    return !m_modulePath.empty() && key == Upper(FullPath(m_modulePath));
}

// On a bad path m_lastError is the one Key set; on a missing node SetNotFound chooses it.
FakeSystem::Node* FakeSystem::Existing(const char* path, std::string& key, size_t maxLen,
                                       uint32_t fileAsFolder) {
    key = Key(path, maxLen, fileAsFolder);
    if (key.empty()) return nullptr;
    Node* n = Find(key);
    if (!n) SetNotFound(key);
    return n;
}

// File not found when the parent is an existing folder, path not found otherwise, including when
// the parent is a file.
void FakeSystem::SetNotFound(const std::string& key) {
    const Node* parent = Find(ParentKey(key));
    m_lastError = (parent && parent->folder) ? kErrorFileNotFound : kErrorPathNotFound;
}

// The first planned failure that matches, in the order Fail added them, is used; kAnyArg matches
// any argument. Its error becomes the last error, and a counted failure is removed when its count
// reaches zero while kAlways stays. The erase is followed at once by the return, so the loop never
// steps past an erased entry.
bool FakeSystem::Failing(Op op, int arg) {
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->op != op || (it->arg != kAnyArg && it->arg != arg)) continue;
        m_lastError = it->error;
        if (it->times != kAlways && --it->times == 0) m_failures.erase(it);
        return true;
    }
    return false;
}

// With no space limit every byte is accepted; otherwise 16 asked with 10 free accepts 10 and
// leaves 0.
uint64_t FakeSystem::Accept(uint64_t n) {
    if (!m_limitSpace) return n;
    uint64_t a = std::min(n, m_freeSpace);
    m_freeSpace -= a;
    return a;
}

// ---------------------------------------------------------------- test helpers

void FakeSystem::AddFolder(const std::string& path) {
    std::string key = Upper(FullPath(path));
    std::string full = FullPath(path);
    if (Node* n = Find(key)) {
        n->folder = true;
        n->attributes = kAttrDirectory;
        return;
    }
    if (key.size() > 3) AddFolder(full.substr(0, ParentKey(key).size()));
    Node& n = m_nodes[key];
    n.path = full;
    n.folder = true;
    n.attributes = kAttrDirectory;
}

// Parents are made as folders first. An existing node is overwritten whole, folder flag and bytes
// included, but keeps its lock and open count.
void FakeSystem::AddFile(const std::string& path, const std::string& bytes, uint32_t attributes) {
    std::string full = FullPath(path);
    std::string key = Upper(full);
    std::string parent = ParentKey(key);
    if (!parent.empty()) AddFolder(full.substr(0, parent.size()));
    Node& n = m_nodes[key];
    n.path = full;
    n.folder = false;
    n.bytes = bytes;
    n.attributes = attributes;
}

// The test queries resolve a path as the calls do, through aliases and short forms, but skip Key's
// checks and leave m_lastError alone.
bool FakeSystem::FileExists(const std::string& path) const {
    const Node* n = Find(Upper(FullPath(path)));
    return n && !n->folder;
}

bool FakeSystem::FolderExists(const std::string& path) const {
    const Node* n = Find(Upper(FullPath(path)));
    return n && n->folder;
}

std::string FakeSystem::FileBytes(const std::string& path) const {
    const Node* n = Find(Upper(FullPath(path)));
    // Empty both for a missing path and for a folder.
    return n && !n->folder ? n->bytes : std::string();
}

// Every node at any depth below the folder, in key order and with its stored spelling; the folder
// itself is not listed.
std::vector<std::string> FakeSystem::ListUnder(const std::string& folder) const {
    std::string prefix = Upper(FullPath(folder));
    if (!EndsWithChar(prefix, '\\')) prefix += '\\';
    std::vector<std::string> r;
    for (const auto& kv : m_nodes) {
        if (kv.first.size() > prefix.size() && kv.first.compare(0, prefix.size(), prefix) == 0)
            r.push_back(kv.second.path);
    }
    return r;
}

// Lines "NUL=path" in the [rename] section of WININIT.INI are how Windows 9x deletes a file at the
// next start; their values are returned in file order, and an absent file or section gives none.
std::vector<std::string> FakeSystem::PendingDeletes9x() const {
    std::vector<std::string> r;
    const std::string text = FileBytes("C:\\WINDOWS\\WININIT.INI");
    ini::SectionPos sec = ini::FindSection(text.data(), text.size(), "rename");
    if (!sec.found) return r;
    for (size_t pos = sec.header.next; pos < sec.bodyEnd;) {
        ini::Line l = ini::ReadLine(text.data(), text.size(), pos);
        if (l.kind == ini::LineKind::Entry && ini::NameIs(text.data(), l.name, "NUL")) {
            ini::Span v = ini::Trim(text.data(), l.eq + 1, l.end);
            r.push_back(text.substr(v.begin, v.end - v.begin));
        }
        pos = l.next;
    }
    return r;
}

// Models a new process on the same machine: the call budget is unlimited again, the current folder
// is the root, and mutex ownership, the mutex handle and queued answers are gone. Files, registry,
// foreign mutexes and planned failures stay, and so does m_deadCalls.
void FakeSystem::NewProcess(const std::string& modulePath) {
    m_callsLeft = -1;
    m_cwd = "C:\\";
    m_modulePath = modulePath;
    m_mutexHeld = m_mutexHandleOpen = false;
    m_answers.clear();
}

// m_callsLeft -1 means no limit; a positive budget counts down on each counted call, and at 0 this
// call and every later one dies with the process-aborted error, each counted in m_deadCalls. With
// a budget of 2 the third counted call dies. m_failCallIn separately fails exactly one call, with
// m_failCallError, and then switches off. The || true makes both paths return true whatever
// FailWith returns.
bool FakeSystem::Ends() {
    if (m_callsLeft == 0) return ++m_deadCalls, FailWith(kErrorProcessAborted) || true;
    if (m_callsLeft > 0) --m_callsLeft;
    if (m_failCallIn == 0) {
        m_failCallIn = -1;
        return FailWith(m_failCallError) || true;
    }
    if (m_failCallIn > 0) --m_failCallIn;
    return false;
}

void FakeSystem::MoveFolder(const std::string& from, const std::string& to) {
    const std::string oldKey = Upper(FullPath(from)), newFull = FullPath(to);
    std::map<std::string, Node> moved;
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        // Comparing with a trailing backslash keeps "C:\\AB" from moving with "C:\\A". The tail of
        // the stored path is cut at the old key's length, which the stored path shares.
        if (it->first == oldKey || it->first.compare(0, oldKey.size() + 1, oldKey + "\\") == 0) {
            Node n = it->second;
            n.path = newFull + n.path.substr(oldKey.size());
            moved[Upper(n.path)] = n;
            it = m_nodes.erase(it);
        } else {
            ++it;
        }
    }
    // Moved nodes are gathered first and inserted after the loop, so the walk never meets them,
    // and they replace any node already at their new keys.
    for (auto& kv : moved) m_nodes[kv.first] = kv.second;
}

// The target folder is made if needed; Canonical then sends every path on that drive letter, in
// either case, into it.
void FakeSystem::AddDriveAlias(char letter, const std::string& folder) {
    std::string target = FullPath(folder);
    AddFolder(target);
    m_driveAliases[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = target;
}

// A locked file refuses opening, rewriting, copying, deleting and profile writes with a sharing
// violation; a missing path is ignored.
void FakeSystem::LockFile(const std::string& path) {
    if (Node* n = Find(Upper(FullPath(path)))) n->locked = true;
}

void FakeSystem::UnlockFile(const std::string& path) {
    if (Node* n = Find(Upper(FullPath(path)))) n->locked = false;
}

// A count of 0 plans nothing; kAlways never runs out. arg lets a failure hit only one argument, as
// GetSpecialFolderPath passes its CSIDL.
void FakeSystem::Fail(Op op, int times, uint32_t error, int arg) {
    if (times == 0) return;
    m_failures.push_back({op, times, error, arg});
}

// Every field is reset before the new values are set, and the service-pack text is cut to its
// buffer. Planned extended-version failures are all dropped, so moving from SetWindows98SE to
// another version brings the extended call back.
void FakeSystem::SetVersion(uint32_t platformId, uint32_t major, uint32_t minor,
                            const std::string& csd, uint32_t build) {
    m_version = OsVersion();
    m_version.platformId = platformId;
    m_version.major = major;
    m_version.minor = minor;
    m_version.build = build;
    std::snprintf(m_version.csdVersion, sizeof m_version.csdVersion, "%s", csd.c_str());
    m_failures.erase(
        std::remove_if(m_failures.begin(), m_failures.end(),
                       [](const Failure& f) { return f.op == Op::GetVersionExExtended; }),
        m_failures.end());
}

// Platform 1 is the one MoveFileDelayUntilReboot and DeleteKeyLMNow treat as Windows 9x; the
// extended version call then always fails with invalid parameter, which SetVersion undoes.
void FakeSystem::SetWindows98SE() {
    SetVersion(1, 4, 10, " A ", 0x040A08AE);
    Fail(Op::GetVersionExExtended, kAlways, kErrorInvalidParameter);
}

void FakeSystem::SetWindows2000() { SetVersion(2, 5, 0, "Service Pack 4", 2195); }

// Only the reported path is stored; the folder itself exists only when create asks for it or the
// test adds it.
void FakeSystem::SetSpecialFolder(int csidl, const std::string& path, bool create) {
    m_specialFolders[csidl] = path;
    if (create) AddFolder(path);
}

// Leading and trailing backslashes and case do not matter: RegKeyName and Upper give the same name
// the calls file keys under.
bool FakeSystem::KeyExists(const std::string& subkey) const {
    return m_registry.count(Upper(RegKeyName(subkey.c_str()))) != 0;
}

// Null when the key or the value is missing; value names ignore case.
const FakeSystem::RegValue* FakeSystem::Value(const std::string& subkey,
                                              const std::string& name) const {
    auto k = m_registry.find(Upper(RegKeyName(subkey.c_str())));
    if (k == m_registry.end()) return nullptr;
    auto v = k->second.values.find(Upper(name));
    return v == k->second.values.end() ? nullptr : &v->second;
}

void FakeSystem::AddStringValue(const std::string& subkey, const std::string& name,
                                const std::string& value) {
    AddValue(subkey, name, 1, value + std::string(1, '\0'));
}

// Only this one key is made, not its parents, unlike CreateKeyLM: a test that needs a parent key
// adds a value to it.
void FakeSystem::AddValue(const std::string& subkey, const std::string& name, uint32_t type,
                          const std::string& bytes) {
    std::string path = RegKeyName(subkey.c_str());
    RegKey& k = m_registry[Upper(path)];
    k.path = path;
    RegValue& v = k.values[Upper(name)];
    v.name = name;
    v.type = type;
    v.bytes = bytes;
}

// ---------------------------------------------------------------- process, version, locale

Status FakeSystem::GetModuleFileName(char* buffer, size_t cap) {
    if (Failing(Op::GetModuleFileName)) return Outcome(false);
    if (!CopyOut(m_modulePath, buffer, cap)) return Failed(kErrorInsufficientBuffer);
    return Status();
}

// The call is logged before a planned failure. The handle counts as open even when the mutex
// already exists, as with the platform; the name is taken as held when a foreign mutex of that
// name in any case exists or when this process already owns one, and the last error is then
// already-exists, or 0 on creation.
MutexResult FakeSystem::CreateInstanceMutex(const char* name, bool) {
    Log("CreateInstanceMutex " + S(name));
    if (Failing(Op::CreateMutex)) return MutexResult::Failed;
    m_mutexName = S(name);
    m_mutexHandleOpen = true;
    if (m_foreignMutexes.count(Upper(m_mutexName)) || m_mutexHeld) {
        m_lastError = kErrorAlreadyExists;
        return MutexResult::AlreadyExists;
    }
    m_mutexHeld = true;
    m_lastError = 0;
    return MutexResult::Created;
}

// Releases are counted only when the mutex was owned; the handle stays open only if it was open
// and keepHandle asks for it.
void FakeSystem::ReleaseInstanceMutex(bool keepHandle) {
    Log("ReleaseInstanceMutex");
    if (m_mutexHeld) ++m_mutexReleases;
    m_mutexHeld = false;
    m_mutexHandleOpen = m_mutexHandleOpen && keepHandle;
}

// No real waiting: the sleeps add up on a virtual clock, and each foreign mutex whose release time
// is reached is dropped, so a loop that sleeps and retries finds it free.
void FakeSystem::Sleep(uint32_t milliseconds) {
    Log("Sleep " + std::to_string(milliseconds));
    sleptMilliseconds += milliseconds;
    for (auto it = m_foreignMutexRelease.begin(); it != m_foreignMutexRelease.end();) {
        if (sleptMilliseconds >= it->second) {
            m_foreignMutexes.erase(it->first);
            it = m_foreignMutexRelease.erase(it);
        } else {
            ++it;
        }
    }
}

// The plain and extended calls fail separately, so a caller can fall back from one to the other.
Status FakeSystem::GetVersionEx(bool extended, OsVersion& out) {
    if (Failing(extended ? Op::GetVersionExExtended : Op::GetVersionEx)) return Outcome(false);
    out = m_version;
    return Status();
}

bool FakeSystem::IsDBCSLeadByte(unsigned char b) { return IsLead(b); }

// All character walking in this fake depends on the code page SetLocale stores in m_acp.
bool FakeSystem::IsLead(unsigned char b) const { return IsLeadByteOf(m_acp, b); }

Status FakeSystem::CreateProcess(const char* appName, const char* commandLine, bool inheritHandles,
                                 uint32_t creationFlags, int showWindow, uint32_t* waitExitCode) {
    // The record is filled before Ends but stored only after it, so a call that dies with the
    // process leaves no record, while a planned failure is recorded with started false.
    ProcessCall c;
    c.hasAppName = appName != nullptr;
    c.appName = S(appName);
    c.commandLine = S(commandLine);
    c.inheritHandles = inheritHandles;
    c.creationFlags = creationFlags;
    c.showWindow = showWindow;
    if (Ends()) return Outcome(false);  // never started
    c.started = !Failing(Op::CreateProcess);
    Log("CreateProcess " + c.commandLine);
    c.waited = waitExitCode != nullptr;
    processes.push_back(c);
    // A waiting start hands the mutex over: no longer owned, the handle still open.
    if (c.waited && c.started) {
        m_mutexHeld = false;
        *waitExitCode = 0;  // the program it started ended well
    }
    return Outcome(c.started);
}

// ---------------------------------------------------------------- files and folders

Status FakeSystem::GetFileAttributes(const char* path, uint32_t& attributes) {
    // Neither counted by Ends nor logged; a path ending in a separator that names a file reports
    // path not found, and a failure reports the invalid-attributes value.
    std::string key;
    const Node* n = Existing(path, key, 260, kErrorPathNotFound);
    attributes = n ? n->attributes : kInvalidFileAttributes;
    return Outcome(n != nullptr);
}

Status FakeSystem::SetFileAttributes(const char* path, uint32_t attributes) {
    if (Ends()) return Outcome(false);
    Log("SetFileAttributes " + S(path) + " " + std::to_string(attributes));
    if (Failing(Op::SetFileAttributes)) return Outcome(false);
    std::string key;
    Node* n = Existing(path, key);
    if (!n) return Outcome(false);
    // The caller's directory and normal bits are dropped: a folder always keeps the directory bit,
    // and a file left with no bit gets normal. Normal alone on a file stays normal; read-only with
    // normal becomes read-only.
    uint32_t a = attributes & ~(kAttrDirectory | kAttrNormal);
    if (n->folder)
        a |= kAttrDirectory;
    else if (a == 0)
        a = kAttrNormal;
    n->attributes = a;
    return Status();
}

bool FakeSystem::CreateDirectoryNow(const char* path) {
    if (Ends()) return false;
    Log("CreateDirectory " + S(path));
    if (Failing(Op::CreateDirectory)) return false;
    // CreateDirectory's own limit of 248 characters; a path with a separator at the end that names
    // a file reports already exists.
    std::string key = Key(path, 248, kErrorAlreadyExists);
    if (key.empty()) return false;
    if (Find(key)) return FailWith(kErrorAlreadyExists);
    const Node* parent = Find(ParentKey(key));
    // Only the last folder is made: a missing parent gives path not found.
    if (!parent || !parent->folder) return FailWith(kErrorPathNotFound);
    Node& n = m_nodes[key];
    n.path = FullPath(path);
    n.folder = true;
    n.attributes = kAttrDirectory;
    return true;
}

// Not counted by Ends. The current folder becomes the node's stored path, so later relative paths
// are resolved with its spelling; a file gives the directory-name error.
bool FakeSystem::SetCurrentDirectoryNow(const char* path) {
    Log("SetCurrentDirectory " + S(path));
    if (Failing(Op::SetCurrentDirectory)) return false;
    std::string key;
    const Node* n = Existing(path, key);
    if (!n) return false;
    if (!n->folder) return FailWith(kErrorDirectory);
    m_cwd = n->path;
    return true;
}

bool FakeSystem::FormatSystemMessage(uint32_t code, char* buffer, size_t cap) {
    if (Failing(Op::FormatSystemMessage)) return false;
    auto it = m_systemMessages.find(code);
    if (it == m_systemMessages.end()) return FailWith(kErrorMrMidNotFound);
    if (!CopyOut(it->second, buffer, cap)) return FailWith(kErrorInsufficientBuffer);
    return true;
}

// Not counted by Ends or logged. Opening is exclusive: any lock or open handle, reading or
// writing, refuses it with a sharing violation.
Status FakeSystem::OpenForRead(const char* path, std::unique_ptr<ReadableFile>& file) {
    file.reset();
    if (Failing(Op::OpenForRead)) return Outcome(false);
    std::string key;
    Node* n = Existing(path, key);
    if (!n) return Outcome(false);
    if (n->folder) return Failed(kErrorAccessDenied);
    if (n->locked || n->openCount) return Failed(kErrorSharingViolation);
    ++n->openCount;
    file = std::make_unique<FakeReadableFile>(*this, key);
    return Status();
}

// An existing file is emptied and its bytes go back to the free space; read-only or hidden files,
// folders, locked or open files and the running program's image are refused. A new file needs an
// existing parent folder. The open count is set, not added to, since an open file was refused
// above.
Status FakeSystem::CreateAlways(const char* path, std::unique_ptr<WritableFile>& file) {
    file.reset();
    if (Ends()) return Outcome(false);
    Log("CreateAlways " + S(path));
    if (Failing(Op::CreateAlways)) return Outcome(false);
    std::string key = Key(path);
    if (key.empty()) return Outcome(false);
    Node* n = Find(key);
    if (n) {
        // As Windows does: a hidden file cannot be overwritten with normal attributes. Wine
        // overwrites it, so the contract suite cannot show this rule; it is kept because the
        // systems the installer ships for refuse, and the installer must meet that refusal.
        if (n->folder || (n->attributes & (kAttrReadOnly | kAttrHidden)))
            return Failed(kErrorAccessDenied);
        if (n->locked || n->openCount || IsRunningProgram(key))
            return Failed(kErrorSharingViolation);
        if (m_limitSpace) m_freeSpace += n->bytes.size();
    } else {
        const Node* parent = Find(ParentKey(key));
        if (!parent || !parent->folder) return Failed(kErrorPathNotFound);
        n = &m_nodes[key];
        n->path = FullPath(path);
    }
    n->bytes.clear();
    n->attributes = kAttrArchive;
    n->openCount = 1;
    file = std::make_unique<FakeWritableFile>(*this, key);
    return Status();
}

Status FakeSystem::CopyFile(const char* from, const char* to) {
    if (Ends()) return Outcome(false);
    Log("CopyFile " + S(from) + " -> " + S(to));
    if (Failing(Op::CopyFile)) return Outcome(false);
    std::string src = Key(from);
    if (src.empty()) return Outcome(false);
    std::string dst = Key(to);
    if (dst.empty()) return Outcome(false);
    Node* s = Find(src);
    if (!s) {
        SetNotFound(src);
        return Outcome(false);
    }
    if (s->folder) return Failed(kErrorAccessDenied);
    // Copying a file onto itself counts as a sharing violation, as does a locked or open source.
    if (s->locked || s->openCount || src == dst) return Failed(kErrorSharingViolation);
    Node* d = Find(dst);
    if (d) {
        if (d->folder || (d->attributes & (kAttrReadOnly | kAttrHidden)))
            return Failed(kErrorAccessDenied);
        if (d->locked || d->openCount || IsRunningProgram(dst))
            return Failed(kErrorSharingViolation);
    } else {
        const Node* parent = Find(ParentKey(dst));
        if (!parent || !parent->folder) return Failed(kErrorPathNotFound);
    }
    uint64_t need = s->bytes.size();
    uint64_t had = d ? d->bytes.size() : 0;
    // Space is needed only for the growth: with 5 free, a 10-byte target and a 12-byte source, 12
    // fits into 15 and 3 stay free.
    if (m_limitSpace && need > had + m_freeSpace) return Failed(kErrorDiskFull);
    if (m_limitSpace) m_freeSpace = m_freeSpace + had - need;
    // The copy takes the source's bytes and attributes; a target that existed keeps its lock and
    // open count, both checked above to be clear.
    std::string bytes = s->bytes;
    uint32_t attributes = s->attributes;
    Node& n = m_nodes[dst];
    n.path = FullPath(to);
    n.folder = false;
    n.bytes = bytes;
    n.attributes = attributes;
    return Status();
}

// Read-only files, folders and the running program's image give access denied; locked or open
// files give a sharing violation. A removed file's bytes go back to the free space.
bool FakeSystem::DeleteFileNow(const char* path) {
    if (Ends()) return false;
    Log("DeleteFile " + S(path));
    if (Failing(Op::DeleteFile)) return false;
    std::string key;
    Node* n = Existing(path, key);
    if (!n) return false;
    // The running program's image is mapped: its file cannot go while it runs.
    if (n->folder || (n->attributes & kAttrReadOnly) || IsRunningProgram(key))
        return FailWith(kErrorAccessDenied);
    if (n->locked || n->openCount) return FailWith(kErrorSharingViolation);
    if (m_limitSpace) m_freeSpace += n->bytes.size();
    m_nodes.erase(key);
    return true;
}

// The file stays where it is; the request is only recorded in pendingDeletes, where tests look for
// it. A planned failure is checked before the platform.
Status FakeSystem::MoveFileDelayUntilReboot(const char* path) {
    if (Ends()) return Outcome(false);
    Log("MoveFileDelayUntilReboot " + S(path));
    if (Failing(Op::MoveFileDelayUntilReboot)) return Outcome(false);
    // Windows 9x has the function only as a stub.
    if (m_version.platformId == 1) return Status::Failure(kErrorCallNotImplemented);
    pendingDeletes.push_back(S(path));
    return Status();
}

// The path is handed out as set, whether or not that folder exists.
Status FakeSystem::GetTempPath(char* buffer, size_t cap) {
    if (Failing(Op::GetTempPath)) return Outcome(false);
    if (!CopyOut(m_tempPath, buffer, cap)) return Failed(kErrorInsufficientBuffer);
    return Status();
}

// The folder must exist; names are tried with a counter running from 1 to 0xFFFF and back to 1,
// skipping names already taken. With prefix "abc" a counter at 9 becomes 10 and gives "abcA.tmp"
// in the folder's stored spelling. An empty file is made, so the name stays taken.
Status FakeSystem::GetTempFileName(const char* dir, const char* prefix, char* buffer, size_t cap) {
    if (Ends()) return Outcome(false);
    Log("GetTempFileName " + S(dir) + " " + S(prefix));
    if (Failing(Op::GetTempFileName)) return Outcome(false);
    std::string key = Key(dir);
    if (key.empty()) return Outcome(false);
    const Node* d = Find(key);
    if (!d || !d->folder) return Failed(kErrorDirectory);
    std::string folder = d->path;
    if (!EndsWithChar(folder, '\\')) folder += '\\';
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        m_tempCounter = (m_tempCounter % 0xFFFF) + 1;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", m_tempCounter);
        std::string name = folder + S(prefix).substr(0, 3) + hex + ".tmp";
        if (Find(Upper(name))) continue;
        if (CountChars(name) >= 260) return Failed(kErrorFilenameExcedRange);
        if (!CopyOut(name, buffer, cap)) return Failed(kErrorInsufficientBuffer);
        Node& n = m_nodes[Upper(name)];
        n.path = name;
        n.attributes = kAttrArchive;
        return Status();
    }
    return Failed(80);  // ERROR_FILE_EXISTS
}

Status FakeSystem::GetShortPathName(const char* path, char* buffer, size_t cap) {
    if (Failing(Op::GetShortPathName)) return Outcome(false);
    // Only wildcards make a bad name here; other forbidden characters name no file.
    if (path && FindChar(path, "*?") == std::string::npos &&
        FindChar(path, "\"<>|") != std::string::npos)
        return Failed(kErrorFileNotFound);
    std::string key = Key(path, 260, 0);
    if (key.empty()) return Outcome(false);
    if (!Find(key)) return Failed(kErrorFileNotFound);  // whichever element is missing
    std::string result;
    // A SetShortPath form for the exact key is used whole; otherwise the form is derived from
    // Absolute and not Canonical, so an alias drive letter stays: "C:\\Program
    // Files\\Quillet\\quillet.exe" becomes "C:\\PROGRA~1\\Quillet\\quillet.exe".
    auto it = m_shortPaths.find(key);
    if (it != m_shortPaths.end()) {
        result = it->second;
    } else {
        // Derived 8.3 form: every element that is not one already gets NAME~1.EXT. The drive
        // stays the one the path names, as on Windows: a subst drive is not resolved.
        std::string full = Absolute(path);
        result = full.substr(0, 3);
        std::string rest = full.substr(3);
        size_t i = 0;
        while (i < rest.size()) {
            size_t j = FindChar(rest, "\\", i);
            if (j == std::string::npos) j = rest.size();
            std::string e = rest.substr(i, j - i);
            e = ShortElement(e);
            if (!EndsWithChar(result, '\\')) result += '\\';
            result += e;
            i = j + 1;
        }
    }
    if (!CopyOut(result, buffer, cap)) return Failed(kErrorInsufficientBuffer);
    return Status();
}

// True only when both paths resolve to the same key, so case, aliases and short names are all seen
// through. A missing path sets file or path not found; two different files return false with no
// error set.
bool FakeSystem::SameFile(const char* a, const char* b) {
    if (Failing(Op::SameFile)) return false;
    // Both are opened with no access and full sharing: locks do not matter, folders do not open.
    std::string keys[2];
    const char* paths[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        keys[i] = Key(paths[i]);
        if (keys[i].empty()) return false;
        const Node* n = Find(keys[i]);
        if (!n) {
            SetNotFound(keys[i]);
            return false;
        }
        if (n->folder) return FailWith(kErrorAccessDenied);
    }
    return keys[0] == keys[1];
}

// ---------------------------------------------------------------- profile files

// A profile file named without a folder lives in the Windows folder, as with the platform.
// The platform makes the name a full path before opening it, and the open resolves it again:
// so the name is resolved twice here too (a middle name ending in ".." loses both dots).
std::string FakeSystem::ProfilePath(const char* file) const {
    // A bare name, with no separator and no drive, goes into C:\\WINDOWS; any other name is left
    // for the callers' two resolutions. Resolving twice turns "C:\\a..\\b" into "C:\\a.\\b" and
    // then into "C:\\a\\b".
    std::string f = S(file);
    if (FindChar(f, "\\/") == std::string::npos && !(f.size() >= 2 && f[1] == ':'))
        return "C:\\WINDOWS\\" + f;
    return f;
}

// Neither counted nor logged. A missing, folder, locked or open file reads as empty text, so the
// caller gets the default.
void FakeSystem::ReadProfileString(const char* section, const char* key, const char* def,
                                   char* buffer, size_t cap, const char* file) {
    std::string k = Key(Absolute(ProfilePath(file)).c_str());
    const Node* n = k.empty() ? nullptr : Find(k);
    std::string text;
    if (n && !n->folder && !n->locked && !n->openCount) text = n->bytes;
    IniGetString(text.data(), text.size(), section, key, def, buffer, cap);
}

Status FakeSystem::WriteProfileString(const char* section, const char* key, const char* value,
                                      const char* file) {
    if (Ends()) return Outcome(false);
    std::string path = ProfilePath(file);
    Log("WriteProfileString " + path + " [" + S(section) + "] " + S(key) + "=" + S(value));
    if (Failing(Op::WriteProfileString)) return Outcome(false);
    // A lost write: success is reported and nothing changes.
    if (Failing(Op::WriteProfileStringLost)) return Status();
    std::string k = Key(Absolute(path).c_str());
    if (k.empty()) return Outcome(false);
    Node* n = Find(k);
    if (n) {
        if (n->folder || (n->attributes & kAttrReadOnly)) return Failed(kErrorAccessDenied);
        if (n->locked || n->openCount) return Failed(kErrorSharingViolation);
    } else {
        const Node* parent = Find(ParentKey(k));
        if (!parent || !parent->folder) return Failed(kErrorPathNotFound);
    }
    std::string old = n ? n->bytes : std::string();
    Str edited;
    if (!IniSetString(old.data(), old.size(), section, key, value, edited))
        return Failed(kErrorInvalidParameter);
    std::string now(edited.c_str(), edited.size());
    // Only growth needs free space, and it is refused whole if it does not fit; a shrinking file
    // gives its bytes back.
    if (now.size() > old.size()) {
        uint64_t grow = now.size() - old.size();
        if (m_limitSpace && grow > m_freeSpace) return Failed(kErrorDiskFull);
        Accept(grow);
    } else if (m_limitSpace) {
        m_freeSpace += old.size() - now.size();
    }
    if (!n) {
        n = &m_nodes[k];
        n->path = FullPath(path);
        n->attributes = kAttrArchive;
    }
    n->bytes = now;
    return Status();
}

// Adds a line through IniSetString's last argument instead of replacing a value. Unlike
// WriteProfileString it has no lost-write case and keeps no space account.
Status FakeSystem::AddProfileLine(const char* section, const char* key, const char* value,
                                  const char* file) {
    if (Ends()) return Outcome(false);
    std::string path = ProfilePath(file);
    Log("AddProfileLine " + path + " [" + S(section) + "] " + S(key) + "=" + S(value));
    if (Failing(Op::WriteProfileString)) return Outcome(false);
    std::string k = Key(Absolute(path).c_str());
    if (k.empty()) return Outcome(false);
    Node* n = Find(k);
    if (n && (n->folder || (n->attributes & kAttrReadOnly))) return Failed(kErrorAccessDenied);
    if (n && (n->locked || n->openCount)) return Failed(kErrorSharingViolation);
    if (!n && !Find(ParentKey(k))) return Failed(kErrorPathNotFound);
    std::string old = n ? n->bytes : std::string();
    // The section is read whole into 32 KB and written back with the line added; one that does
    // not fit is left as it is. Each line counts as the system hands it over, ending in a NUL.
    size_t sectionBytes = std::strlen(key) + std::strlen(value) + 4;
    ini::SectionPos s = ini::FindSection(old.data(), old.size(), section);
    // Only non-blank lines of an existing section count; a missing section counts just the new
    // line.
    for (size_t pos = s.header.next; s.found && pos < s.bodyEnd;) {
        ini::Line l = ini::ReadLine(old.data(), old.size(), pos);
        if (l.kind != ini::LineKind::Blank) sectionBytes += l.end - l.begin + 1;
        pos = l.next;
    }
    // The section is left unchanged, and nothing is written, when its lines and the new one reach
    // the 32767-byte limit.
    if (sectionBytes >= 32767) return Failed(122);  // ERROR_INSUFFICIENT_BUFFER
    Str edited;
    if (!IniSetString(old.data(), old.size(), section, key, value, edited, true))
        return Failed(kErrorInvalidParameter);
    if (!n) {
        n = &m_nodes[k];
        n->path = FullPath(path);
        n->attributes = kAttrArchive;
    }
    n->bytes.assign(edited.c_str(), edited.size());
    return Status();
}

// Counted by Ends and logged, so tests see where a flush falls among the writes.
Status FakeSystem::FlushProfile(const char* file) {
    if (Ends()) return Outcome(false);
    Log("FlushProfile " + ProfilePath(file));
    return Status();  // nothing is cached here
}

// ---------------------------------------------------------------- shell

Status FakeSystem::GetSpecialFolderPath(int csidl, char* buffer, size_t cap) {
    // Planned failures can hit one CSIDL only; an unknown CSIDL gives file not found, and the
    // folder need not exist.
    if (Failing(Op::GetSpecialFolderPath, csidl)) return Outcome(false);
    auto it = m_specialFolders.find(csidl);
    if (it == m_specialFolders.end()) return Failed(kErrorFileNotFound);
    if (!CopyOut(it->second, buffer, cap)) return Failed(kErrorInsufficientBuffer);
    return Status();
}

// The same table as GetSpecialFolderPath, but failures are planned on a separate operation, so
// tests can break one route while the other works.
Status FakeSystem::GetSpecialFolderLocationPath(void*, int csidl, char* buffer, size_t cap) {
    if (Failing(Op::GetSpecialFolderLocationPath, csidl)) return Outcome(false);
    auto it = m_specialFolders.find(csidl);
    if (it == m_specialFolders.end()) return Failed(kErrorFileNotFound);
    if (!CopyOut(it->second, buffer, cap)) return Failed(kErrorInsufficientBuffer);
    return Status();
}

// A failed creation counts its uninitialization at once; otherwise the link's destructor counts
// it, so the two counters match once every link is released.
Status FakeSystem::CreateShellLink(std::unique_ptr<ShellLink>& link) {
    link.reset();
    ++comInitializations;
    if (Failing(Op::CreateShellLink)) {
        ++comUninitializations;
        return Outcome(false);
    }
    link = std::make_unique<FakeShellLink>(*this);
    return Status();
}

// ---------------------------------------------------------------- registry

std::string FakeSystem::RegKeyName(const char* subkey) const {
    // Leading backslashes and trailing separators are stripped and case is kept; the helpers use
    // this as it stands, while the calls refuse a leading backslash first.
    std::string s = S(subkey);
    while (!s.empty() && s.front() == '\\') s.erase(0, 1);
    while (EndsWithChar(s, '\\')) s.pop_back();
    return s;
}

Status FakeSystem::CreateKeyLM(const char* subkey, std::unique_ptr<RegistryKey>& key) {
    key.reset();
    if (Ends()) return Outcome(false);
    Log("CreateKeyLM " + S(subkey));
    if (Failing(Op::CreateKeyLM)) return Outcome(false);
    // A key name starting with a backslash is refused before it is normalized.
    if (RootedKey(subkey)) return Failed(kErrorBadPathname);
    std::string path = RegKeyName(subkey);
    if (path.empty()) return Failed(kErrorInvalidParameter);
    // Like RegCreateKeyEx, every missing key on the way is made.
    for (size_t pos = 0; pos != std::string::npos;) {
        pos = FindChar(path, "\\", NextChar(path, pos));
        std::string part = path.substr(0, pos);
        RegKey& k = m_registry[Upper(part)];
        if (k.path.empty()) k.path = part;
    }
    key = std::make_unique<FakeRegistryKey>(*this, Upper(path));
    return Status();
}

bool FakeSystem::DeleteKeyLMNow(const char* subkey) {
    if (Ends()) return false;
    Log("DeleteKeyLM " + S(subkey));
    if (Failing(Op::DeleteKeyLM)) return false;
    if (RootedKey(subkey)) return FailWith(kErrorBadPathname);
    std::string key = Upper(RegKeyName(subkey));
    auto it = m_registry.find(key);
    // Both an empty name and a missing key give file not found.
    if (key.empty() || it == m_registry.end()) return FailWith(kErrorFileNotFound);
    // On NT a key with subkeys is not deleted; Windows 9x deletes the whole tree.
    for (auto k = std::next(it);
         k != m_registry.end() && k->first.compare(0, key.size(), key) == 0;)
        if (k->first.size() > key.size() && k->first[key.size()] == '\\' &&
            m_version.platformId != 1)
            return FailWith(kErrorAccessDenied);
        else
            k = k->first[key.size()] == '\\' ? m_registry.erase(k) : std::next(k);
    m_registry.erase(it);
    return true;
}

// The buffer is emptied first. A missing value gives NotFound with file not found; a value not of
// type 1 gives OtherType without setting an error.
RegRead FakeSystem::QueryStringLM(const char* subkey, const char* name, char* buffer, size_t cap) {
    if (cap) buffer[0] = '\0';
    if (Failing(Op::QueryStringLM)) return RegRead::Failed;
    if (RootedKey(subkey)) {
        m_lastError = kErrorBadPathname;
        return RegRead::Failed;
    }
    const RegValue* v = Value(S(subkey), S(name));
    if (!v) {
        m_lastError = kErrorFileNotFound;
        return RegRead::NotFound;
    }
    if (v->type != 1) return RegRead::OtherType;
    // The stored bytes need not end in a NUL; the reader adds one where there is room.
    std::string s = v->bytes.substr(0, v->bytes.find('\0'));
    const bool terminated = s.size() < v->bytes.size();
    // The stored bytes must fit whole, their NUL included, and bytes with no NUL need one more
    // byte: "abc\0" fits cap 4 but not 3; "abc" without a NUL fits cap 4 but not 3. Anything after
    // the first NUL is counted for the size but not returned.
    if (v->bytes.size() > cap || (!terminated && s.size() >= cap)) {
        m_lastError = kErrorMoreData;
        return RegRead::TooLong;
    }
    CopyOut(s, buffer, cap);
    return RegRead::Ok;
}

// Values are numbered in the order of their upper-case names, not in the order they were set.
// Planned failures come from the same operation as QueryStringLM.
RegRead FakeSystem::EnumValueNameLM(const char* subkey, uint32_t index, char* buffer, size_t cap) {
    if (cap) buffer[0] = '\0';
    if (Failing(Op::QueryStringLM)) return RegRead::Failed;
    if (RootedKey(subkey)) return RegRead::Failed;
    auto k = m_registry.find(Upper(RegKeyName(subkey)));
    if (k == m_registry.end() || index >= k->second.values.size()) return RegRead::NotFound;
    auto v = k->second.values.begin();
    std::advance(v, index);
    if (!CopyOut(v->second.name, buffer, cap)) return RegRead::TooLong;
    return RegRead::Ok;
}

// Any key below this one at any depth counts, found by the separator after the shared prefix.
RegRead FakeSystem::HasSubkeysLM(const char* subkey, bool& any) {
    any = false;
    if (Failing(Op::QueryStringLM)) return RegRead::Failed;
    if (RootedKey(subkey)) return RegRead::Failed;
    const std::string key = Upper(RegKeyName(subkey));
    auto k = m_registry.find(key);
    if (key.empty() || k == m_registry.end()) return RegRead::NotFound;
    for (++k; k != m_registry.end() && k->first.compare(0, key.size(), key) == 0; ++k)
        any = any || (k->first.size() > key.size() && k->first[key.size()] == '\\');
    return RegRead::Ok;
}

// Maps each upper-case key name to its values, for comparing the registry before and after a run;
// the keys' stored spellings are not kept.
std::map<std::string, std::map<std::string, FakeSystem::RegValue>> FakeSystem::RegistrySnapshot()
    const {
    std::map<std::string, std::map<std::string, RegValue>> out;
    for (const auto& k : m_registry) out[k.first] = k.second.values;
    return out;
}

// ---------------------------------------------------------------- calls with a Status

Status FakeSystem::Outcome(bool ok) const { return ok ? Status() : Status::Failure(m_lastError); }
// Each Status form returns the last error that the bool form set when it failed.
Status FakeSystem::CreateDirectory(const char* path) { return Outcome(CreateDirectoryNow(path)); }
Status FakeSystem::SetCurrentDirectory(const char* path) {
    return Outcome(SetCurrentDirectoryNow(path));
}
Status FakeSystem::DeleteFile(const char* path) { return Outcome(DeleteFileNow(path)); }
Status FakeSystem::DeleteKeyLM(const char* subkey) { return Outcome(DeleteKeyLMNow(subkey)); }

// ---------------------------------------------------------------- user interface

int FakeSystem::MessageBoxById(unsigned id, unsigned type) {
    // Once the call budget is used up no box is shown or recorded and the answer is No; the box
    // does not count against the budget. Otherwise a Yes/No box answers No and any other answers
    // OK, unless an answer is queued, which is used in queue order.
    if (m_callsLeft == 0) return kIdNo;
    MessageRecord m;
    m.byId = true;
    m.id = id;
    m.type = type;
    unsigned buttons = type & 0xF;
    bool yesNo = buttons == 3 || buttons == 4;  // MB_YESNOCANCEL, MB_YESNO
    m.answer = yesNo ? kIdNo : kIdOk;
    if (!m_answers.empty()) {
        m.answer = m_answers.front();
        m_answers.pop_front();
    }
    Log("MessageBoxById " + std::to_string(id));
    messages.push_back(m);
    return m.answer;
}

// Same answers and budget rule as MessageBoxById, for text instead of a resource id.
int FakeSystem::MessageBoxText(const char* text, unsigned type) {
    if (m_callsLeft == 0) return kIdNo;
    MessageRecord m;
    m.text = S(text);
    m.type = type;
    unsigned buttons = type & 0xF;
    m.answer = (buttons == 3 || buttons == 4) ? kIdNo : kIdOk;
    if (!m_answers.empty()) {
        m.answer = m_answers.front();
        m_answers.pop_front();
    }
    Log("MessageBoxText " + m.text);
    messages.push_back(m);
    return m.answer;
}

// Begin and end are counted separately from the depth, so unmatched calls stay visible to tests.
void FakeSystem::BeginWaitCursor() {
    ++waitCursorBegins;
    ++waitCursorDepth;
}

void FakeSystem::EndWaitCursor() {
    ++waitCursorEnds;
    // An end without a begin is counted but never takes the depth below zero.
    if (waitCursorDepth > 0) --waitCursorDepth;
}

}  // namespace ql

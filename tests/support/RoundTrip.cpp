// The install-then-uninstall round trip over generated cases. The case is read from bytes so that
// a seeded generator and libFuzzer drive the same code.
#include "RoundTrip.h"

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "FakeSystem.h"
#include "app/logic/CommandLine.h"
#include "base/MbText.h"
#include "install/InstallEngine.h"
#include "package/PackageFormat.h"
#include "package/PackageLoader.h"
#include "record/Record.h"
#include "resource.h"
#include "uninstall/Relocation.h"
#include "uninstall/UninstallEngine.h"

namespace ql {

namespace {

class ByteSource {
public:
    ByteSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    size_t Below(size_t n) { return Byte() % n; }
    template <class T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(N)];
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

struct Locale {
    uint32_t lcid, acp;
    uint8_t leads[4];  // lead bytes of the code page (high single bytes for 1252)
};
const Locale kLocales[] = {
    {0x0409, 1252, {0xE9, 0xFC, 0xA0, 0xC4}},
    {0x0411, 932, {0x81, 0x83, 0x95, 0xFC}},
    {0x0804, 936, {0x81, 0xB1, 0xD6, 0xFE}},
    {0x0404, 950, {0x81, 0xA4, 0xB1, 0xF9}},
};
const uint8_t kTrailBytes[] = {0x40, 0x5C, 0x7C, 0x80, 0x9F, 0xA1, 0xFC};

// A name from character classes: letters, blanks and dots anywhere, what the cleaning replaces,
// backslashes, control characters, double-byte characters (trail bytes 0x5C and 0x7C among
// them), a cut lead byte, and what the profile format gives a meaning; short or past the limits.
std::string MakeName(ByteSource& src, const Locale& loc) {
    static const char kLetters[] = "QuiletOx";
    static const char kReplaced[] = "/:*?\"<>|";
    static const char kControl[] = "\x01\t\x1f";
    static const char kProfile[] = "'=;[]";
    const bool dbcs = loc.acp != 1252;
    size_t length = src.Below(16) == 0 ? 180 + src.Below(120) : src.Below(14);
    // A long name is mostly unusable unless it is made of what a name may hold: half of them are.
    const bool clean = length > 14 && src.Below(2);
    std::string s;
    while (s.size() < length) {
        switch (clean ? 9 - src.Below(2) * 6 : src.Below(10)) {
        case 3: s += ' '; break;
        case 4: s += '.'; break;
        case 5: s += kReplaced[src.Below(8)]; break;
        case 6: s += src.Below(2) ? '\\' : kControl[src.Below(3)]; break;
        case 7:
            s += static_cast<char>(loc.leads[src.Below(4)]);
            if (dbcs) s += static_cast<char>(src.Pick(kTrailBytes));
            break;
        case 8: s += kProfile[src.Below(5)]; break;
        default: s += kLetters[src.Below(8)]; break;
        }
    }
    switch (src.Below(4)) {
    case 0: s += ".exe"; break;
    case 1:
        if (dbcs) s += static_cast<char>(loc.leads[src.Below(4)]);
        break;  // cut short
    default: break;
    }
    return s;
}

// Setup.ini with or without each key; a name never holds a line break.
std::string MakeSetupIni(ByteSource& src, const Locale& loc, std::string& describe) {
    std::string ini = "[OTHER]\r\n";
    switch (src.Below(8)) {
    case 0: describe += " SOFTNAME absent"; break;
    default: {
        std::string name = MakeName(src, loc);
        ini += "SOFTNAME=" + name + "\r\n";
        describe += " SOFTNAME=[" + name + "]";
    }
    }
    switch (src.Below(8)) {
    case 0: describe += " FOLDERNAME absent"; break;
    case 1:
        ini += "FOLDERNAME=Other\r\n";
        describe += " FOLDERNAME=Other";
        break;
    default: {
        std::string name = MakeName(src, loc);
        ini += "FOLDERNAME=" + name + "\r\n";
        describe += " FOLDERNAME=[" + name + "]";
    }
    }
    return ini;
}

void Append(std::string& out, const std::string& plain, uint8_t k, PayloadRef& ref) {
    ref.offset = static_cast<uint32_t>(out.size());
    ref.size = static_cast<uint32_t>(plain.size());
    for (char c : plain) out += static_cast<char>(static_cast<uint8_t>(c) ^ k);
}

// A package of one fallback language entry around the given Setup.ini.
std::string MakePackage(const std::string& setupIni) {
    const uint8_t k = 0x5A;
    const std::string common[kCommonPayloadCount] = {"MZ quillet", setupIni, "pax9x", "paxnt",
                                                     "[BACKUP]\r\n"};
    PackageHeader header;
    header.scrambleWord = ScrambleWordFor(k);
    header.languageCount = 1;
    LanguageEntry entry;
    entry.selector = 1;
    entry.matchValue = kFallbackLanguageId;
    std::string out(kPackageHeaderSize + kLanguageEntrySize, '\0');
    for (int i = 0; i < kCommonPayloadCount; ++i) Append(out, common[i], k, header.payloads[i]);
    Append(out, "lib", k, entry.library);
    Append(out, "{\\rtf1 licence}", k, entry.licence);
    SerializeHeader(header, *reinterpret_cast<uint8_t(*)[kPackageHeaderSize]>(&out[0]));
    SerializeEntry(entry,
                   *reinterpret_cast<uint8_t(*)[kLanguageEntrySize]>(&out[kPackageHeaderSize]));
    return out;
}

// The C runtime's argument splitting, which the program's arguments go through: blanks separate
// outside quotes, 2n backslashes before a quote give n and toggle quoting, 2n+1 give n and a
// literal quote; a double-byte character is copied whole.
std::vector<std::string> SplitCommandLine(System& sys, const std::string& line) {
    std::vector<std::string> args;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) return args;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (sys.IsDBCSLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) {
                arg += line.substr(i, 2);
                i += 2;
                continue;
            }
            size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') ++slashes, ++i;
            if (i < line.size() && line[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2)
                    arg += '"';
                else
                    quoted = !quoted;
                ++i;
            } else {
                arg.append(slashes, '\\');
                if (slashes == 0) arg += line[i++];
            }
        }
        args.push_back(arg);
    }
}

using RegistryShot = std::map<std::string, std::map<std::string, FakeSystem::RegValue>>;

struct Snapshot {
    std::map<std::string, std::string> files;  // upper-case path -> bytes
    std::set<std::string> folders;
};

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

Snapshot Take(const FakeSystem& sys) {
    Snapshot shot;
    for (const char* drive : {"C:\\", "D:\\"}) {
        for (const std::string& path : sys.ListUnder(drive)) {
            if (sys.FolderExists(path))
                shot.folders.insert(Upper(path));
            else
                shot.files[Upper(path)] = sys.FileBytes(path);
        }
    }
    return shot;
}

const char kBystanderKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Bystander";
const char kBystanderCommand[] = "C:\\Program Files\\Bystander\\Install.exe -z";
const char kBystanderPending[] = "C:\\TEMP\\OTHER.TMP";

// Other programs' entries that look like ours in one way each: a DisplayName equal to the key's
// name, a command with arguments, MsiExec's, a REG_EXPAND_SZ command, one past 260 bytes, our
// command shape for a program that exists elsewhere or is gone under another name, a program
// gone, and one without a command but with a value we never write. None of them is ours.
struct ForeignEntry {
    const char* name;
    uint32_t type;  // of UninstallString; 0: none
    std::string command;
    const char* displayName;
    const char* other = nullptr;  // one more string value
};
const ForeignEntry kForeignEntries[] = {
    {"BystanderArgs", 1, "\"C:\\Program Files\\Bystander\\uninst.exe\" /S", "BystanderArgs"},
    {"BystanderMsi", 1, "MsiExec.exe /X{12345678-1234-1234-1234-123456789ABC}", "BystanderMsi"},
    {"BystanderExpand", 2, "\"%ProgramFiles%\\Bystander\\Install.exe\" -z", "BystanderExpand"},
    {"BystanderLong", 1, "\"C:\\" + std::string(270, 'y') + "\\Install.exe\" -z", "BystanderLong"},
    {"BystanderElsewhere", 1, "\"C:\\Elsewhere\\Install.exe\" -z", "BystanderElsewhere"},
    {"BystanderRenamed", 1, "\"C:\\Gone Away\\Install.exe\" -z", "Another name"},
    {"BystanderSwitch", 1, "\"C:\\Old Place\\Install.exe\" /x", "BystanderSwitch"},
    {"BystanderHelper", 1, "C:\\Program Files\\Helper\\Install.exe -z", "BystanderHelper"},
    {"BystanderQuotes", 1, "\"C:\\Tools\\run.exe\" \"C:\\Old\\Install.exe\" -z", "BystanderQuotes"},
    {"BystanderSetup", 1, "\"C:\\Gone\\setup.exe\" -z", "BystanderSetup"},
    {"BystanderHalf", 0, "", "BystanderHalf", "HelpLink"},
    {"BystanderNamed", 0, "", "Quite another name", "InstallLocation"},
};

std::string EntryKey(const std::string& name) { return std::string(kUninstallKeyParent) + name; }

// What is left or touched after the last uninstallation, against the state before the first run:
// files the system deletes at its next start (NT's pending deletions, Windows 9x's WININIT.INI
// lines) aside, and the installation folder, which stays where the user put it. `replaced` are
// files of the folder that were ours to replace or remove (a Setup.ini the user agreed to
// overwrite, a journal of ours). Every other file and every registry key and value must be as
// before, byte for byte; no key may be new but the parents of the list of uninstall entries.
std::string Compare(FakeSystem& sys, const Snapshot& before, const RegistryShot& registryBefore,
                    const std::vector<std::string>& folders, const std::set<std::string>& replaced,
                    bool win98) {
    std::string problems;
    Snapshot after = Take(sys);
    std::set<std::string> pending;
    for (const std::string& p : sys.pendingDeletes) pending.insert(Upper(sys.FullPath(p)));
    for (const std::string& p : sys.PendingDeletes9x()) pending.insert(Upper(sys.FullPath(p)));
    const std::string wininit = "C:\\WINDOWS\\WININIT.INI";
    std::set<std::string> folderKeys;
    for (const std::string& f : folders) folderKeys.insert(Upper(sys.FullPath(f)));
    for (const auto& kv : after.files) {
        auto was = before.files.find(kv.first);
        if (was == before.files.end()) {
            if (!pending.count(kv.first)) problems += " left file " + kv.first + ";";
        } else if (was->second != kv.second && !(win98 && kv.first == wininit) &&
                   !replaced.count(kv.first)) {
            problems += " changed " + kv.first + ";";
        }
    }
    for (const auto& kv : before.files)
        if (!after.files.count(kv.first) && !replaced.count(kv.first))
            problems += " deleted " + kv.first + ";";
    for (const std::string& f : after.folders)
        if (!before.folders.count(f) && !folderKeys.count(f)) problems += " left folder " + f + ";";
    for (const std::string& f : before.folders)
        if (!after.folders.count(f)) problems += " deleted folder " + f + ";";
    const RegistryShot registryAfter = sys.RegistrySnapshot();
    const std::string parent = Upper(kUninstallKeyParent);
    for (const auto& key : registryAfter)
        if (!registryBefore.count(key.first) &&
            parent.compare(0, key.first.size() + 1, key.first + "\\") != 0)
            problems += " left key " + key.first + ";";
    for (const auto& key : registryBefore) {
        auto now = registryAfter.find(key.first);
        if (now == registryAfter.end()) {
            problems += " deleted key " + key.first + ";";
            continue;
        }
        std::map<std::string, std::pair<uint32_t, std::string>> was, is;
        for (const auto& v : key.second) was[v.first] = {v.second.type, v.second.bytes};
        for (const auto& v : now->second) is[v.first] = {v.second.type, v.second.bytes};
        if (was != is) problems += " changed key " + key.first + ";";
    }
    // Another program's deletion at the next start is still there beside ours.
    if (!pending.count(Upper(kBystanderPending)))
        problems += " another program's WININIT.INI line lost;";
    return problems;
}

// The links of ours in each of the three special folders: ".lnk" files directly in it, the
// bystander's aside.
std::vector<size_t> OwnLinks(FakeSystem& sys, const std::string (&places)[3]) {
    std::vector<size_t> counts;
    for (const std::string& place : places) {
        const std::string prefix = Upper(place.back() == '\\' ? place : place + "\\");
        size_t n = 0;
        for (const std::string& path : sys.ListUnder(place)) {
            const std::string p = Upper(path);
            if (p.size() <= prefix.size() + 4 || p.compare(0, prefix.size(), prefix) != 0 ||
                !EndsWithNoCase(sys, p.c_str(), ".LNK") || p == prefix + "BYSTANDER.LNK")
                continue;
            // Directly in the folder: no separator in the name, trail bytes 0x5C aside.
            if (!HasSingleByteChar(sys, p.c_str() + prefix.size(), '\\')) ++n;
        }
        counts.push_back(n);
    }
    return counts;
}

std::string Escape(const std::string& s) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
    }
    return out;
}

}  // namespace

std::string RunRoundTripCase(const uint8_t* data, size_t size) {
    ByteSource src(data, size);
    FakeSystem sys;
    const Locale& loc = src.Pick(kLocales);
    sys.SetLocale(loc.lcid, loc.acp);
    std::string describe = "code page " + std::to_string(loc.acp);

    // The user's three special folders: nested, at a drive root, or ending in a double-byte
    // character whose trail byte is a backslash.
    static const int kKinds[3] = {kCsidlStartup, kCsidlPrograms, kCsidlDesktopDirectory};
    static const char* const kKindNames[3] = {"Startup", "Programs", "Desktop"};
    std::string places[3];
    for (int i = 0; i < 3; ++i) {
        std::string& place = places[i];
        place = std::string("C:\\Users\\u\\") + kKindNames[i];
        switch (src.Below(4)) {
        case 1: place = "D:\\"; break;
        case 2:
            if (loc.acp != 1252)
                place += std::string("\\") + static_cast<char>(loc.leads[1]) + '\x5C';
            break;
        default: break;
        }
        sys.SetSpecialFolder(kKinds[i], place);
        sys.AddFile(place + (place.back() == '\\' ? "" : "\\") + "Bystander.lnk", "link");
        describe += std::string(" ") + kKindNames[i] + "=" + place;
    }
    sys.SetSpecialFolder(kCsidlProgramFiles, "C:\\Program Files");
    sys.AddFile("C:\\Program Files\\Other\\keep.txt", "kept");
    sys.AddFile("C:\\Setup\\Install.exe", "MZ installer");
    sys.AddFolder("C:\\TEMP");
    sys.AddStringValue(kBystanderKey, "UninstallString", kBystanderCommand);
    std::vector<std::string> foreign = {"Bystander"};
    for (const ForeignEntry& e : kForeignEntries) {
        if (src.Below(2)) continue;
        foreign.push_back(e.name);
        const std::string key = EntryKey(e.name);
        sys.AddStringValue(key, "DisplayName", e.displayName);
        if (e.type) sys.AddValue(key, "UninstallString", e.type, e.command + std::string(1, '\0'));
        if (e.other) sys.AddStringValue(key, e.other, "C:\\Someone");
    }
    sys.AddFile("C:\\Elsewhere\\Install.exe", "MZ another installation");
    sys.AddFile("C:\\WINDOWS\\WININIT.INI",
                std::string("[rename]\r\nNUL=") + kBystanderPending + "\r\n");
    // The system may start the registered program by another path to the same file, or the user
    // starts Install.exe -z in the folder after moving it.
    static const char* const kStartedAs[4] = {"as registered", "through drive S:", "short",
                                              "from the moved folder"};
    const int startedAs = static_cast<int>(src.Below(4));
    sys.AddDriveAlias('S', "C:\\Program Files");
    describe += std::string(" started ") + kStartedAs[startedAs];
    // Windows 98 SE: files are handed over for deletion at the next start by lines of
    // WININIT.INI, and the copy's end starts the interpreter's "del" as well.
    const bool win98 = src.Below(4) == 0;
    if (win98) {
        describe += " on Windows 98 SE";
        sys.SetWindows98SE();
    }
    // The package, and a newer one with a Setup.ini of its own (another SOFTNAME, as a rule).
    const char kCab[] = "C:\\Setup\\Install.cab";
    std::string newer;
    const std::string setupIni = MakeSetupIni(src, loc, describe);
    const std::string newerIni = MakeSetupIni(src, loc, newer);
    describe += " newer:" + newer;
    sys.AddFile(kCab, MakePackage(setupIni));

    const Snapshot beforeLoad = Take(sys);
    PackagePayload payloads[2][kPayloadCount];
    Str folder, newerFolder;
    sys.AddFile(kCab, MakePackage(newerIni));
    const bool newerLoaded = LoadSetupPackage(sys, false, payloads[1], newerFolder);
    sys.AddFile(kCab, MakePackage(setupIni));
    if (!newerLoaded || !LoadSetupPackage(sys, false, payloads[0], folder))
        return Escape(describe) + ": the package did not load";
    // The load's temporary copy of Setup.ini is gone again.
    {
        const Snapshot loaded = Take(sys);
        if (loaded.files != beforeLoad.files || loaded.folders != beforeLoad.folders)
            return Escape(describe) + ": the package's load left something";
    }

    // The user's files in the folder: notes, an Install.ini of his own (maybe with an [INSTALL]
    // section of another program's), a Setup.ini or a journal of ours (planted: its marker is
    // ours) naming other programs' entries and the user's files, or a file of someone else under
    // the journal's name.
    const std::string inFolder = sys.FullPath(folder.c_str()) + "\\";
    const std::string named = foreign[src.Below(foreign.size())];
    const std::string record = "[INSTALL]\r\nSOFTNAME=" + named + "\r\nDESKTOP=" + inFolder +
                               "notes.txt\r\nSTARTUP=" + inFolder + "Install.ini\r\n";
    std::set<std::string> replaced;
    const int planted = static_cast<int>(src.Below(64));
    if (planted & 1) sys.AddFile(inFolder + "notes.txt", "the user's notes");
    if (planted & 2)
        sys.AddFile(inFolder + "Install.ini", planted & 4 ? record : "[Window]\r\nx=1\r\n");
    if ((planted & 24) == 8) {
        sys.AddFile(inFolder + "Setup.ini", record);
        replaced.insert(Upper(inFolder + "Setup.ini"));
    } else if ((planted & 24) == 16) {
        sys.AddFile(inFolder + kJournalName, std::string("[") + kJournalMarkerSection + "]\r\n" +
                                                 kJournalMarkerKey + "=" + kJournalMarkerValue +
                                                 "\r\n" + record);
        replaced.insert(Upper(inFolder + kJournalName));
    } else if ((planted & 56) == 56) {
        sys.AddFile(inFolder + kJournalName, "someone else's");
    }
    describe += " planted " + std::to_string(planted) + " naming " + named;
    Snapshot before = Take(sys);
    const RegistryShot registryBefore = sys.RegistrySnapshot();

    // Installations into the folder, each but the last possibly ended by force; any of them may
    // meet a failed write (a full disk, a file another program holds, a refused access), after
    // which the user tries again at once, tries again later, or gives up and uninstalls.
    std::vector<std::string> keysMade;
    int result = 0;
    bool ended = true;
    const int installs = 1 + static_cast<int>(src.Below(3));
    for (int run = 0; run < installs; ++run) {
        const bool last = run + 1 == installs;
        const int choices = static_cast<int>(src.Below(8));
        const int package = run > 0 && src.Below(3) == 0 ? 1 : 0;
        const int endAt = last || src.Below(2) ? -1 : static_cast<int>(src.Below(40));
        const int failAt = endAt < 0 && src.Below(3) == 0 ? static_cast<int>(src.Below(64)) : -1;
        static const uint32_t kFailures[4] = {112, kErrorSharingViolation, kErrorAccessDenied, 0};
        const uint32_t failure = kFailures[src.Below(4)];
        const bool atOnce = !ended && src.Below(2);
        describe += std::string(" | install") + (package ? " newer" : "") + " shortcuts " +
                    std::to_string(choices);
        if (endAt >= 0) describe += " ending at call " + std::to_string(endAt);
        if (failAt >= 0)
            describe += (failure ? " failing " + std::to_string(failure) + " at call "
                                 : std::string(" disk full after byte ")) +
                        std::to_string(failAt);
        if (atOnce)
            describe += " again at once";
        else
            sys.NewProcess("C:\\Setup\\Install.exe");
        sys.QueueAnswer(kIdYes);  // over the files an earlier run wrote
        sys.EndProcessAt(endAt);
        if (failAt >= 0 && failure) sys.FailCallAt(failAt, failure);
        if (failAt >= 0 && !failure) sys.SetFreeSpace(static_cast<uint64_t>(failAt) * 4);
        // The last run may find a file of an earlier one in use (a payload after Setup.ini): it
        // stops once Setup.ini is the package's copy again.
        std::string inUse;
        if (last && run > 0 && src.Below(6) == 0) {
            inUse = sys.FullPath(folder.c_str()) + "\\paxlib9x.dll";
            sys.LockFile(inUse);
            describe += " (paxlib9x.dll in use)";
        }
        const size_t logStart = sys.log.size();
        const size_t messagesBefore = sys.messages.size();
        const std::vector<size_t> linksBefore = OwnLinks(sys, places);
        InstallChoices choice{folder.c_str(), choices & 1, (choices >> 1) & 1, (choices >> 2) & 1};
        result = RunInstall(sys, choice, payloads[package], nullptr);
        ended = sys.ProcessEnded();
        sys.FailCallAt(-1, 0);
        sys.SetUnlimitedSpace();
        sys.ClearQueuedAnswers();
        if (!inUse.empty()) sys.UnlockFile(inUse);
        for (size_t i = logStart; i < sys.log.size(); ++i)
            if (sys.log[i].compare(0, 12, "CreateKeyLM ") == 0)
                keysMade.push_back(sys.log[i].substr(12));
        // A stop says why (the overwrite question is no reason), and leaves nothing that the
        // uninstaller in that folder cannot remove.
        const bool told = sys.messages.size() > messagesBefore &&
                          !(sys.messages.back().byId && sys.messages.back().id == IDS_OVERWRITE);
        if (!ended && result != 1 && !told) return Escape(describe) + ": stopped without a message";
        if (result == 1 && told)
            return Escape(describe) + ": completed after message " +
                   std::to_string(sys.messages.back().id);
        // Whatever happened, a link the user had stays until one of ours replaces it.
        const std::vector<size_t> linksAfter = OwnLinks(sys, places);
        for (int i = 0; i < 3; ++i)
            if (linksBefore[i] && !linksAfter[i])
                return Escape(describe) + ": the " + kKindNames[i] + " link is lost";
    }

    std::vector<std::string> folders = {folder.c_str()};
    char dir[kMaxPath] = {};
    if (result == 1) {
        // The system starts the registered command: the relaunch, then the copy with "-u".
        char command[kMaxPath + 8] = {};
        if (keysMade.empty() || sys.QueryStringLM(keysMade.back().c_str(), "UninstallString",
                                                  command, sizeof command) != RegRead::Ok)
            return Escape(describe) + ": completed without an uninstall command";
        std::vector<std::string> argv = SplitCommandLine(sys, command);
        if (argv.size() != 2) return Escape(describe) + ": uninstall command " + Escape(command);
        const std::string programFiles = "C:\\Program Files\\";
        char shortForm[kMaxPath];
        if (startedAs == 1 &&
            Upper(argv[0].substr(0, programFiles.size())) == Upper(programFiles)) {
            argv[0] = "S:\\" + argv[0].substr(programFiles.size());
        } else if (startedAs == 2 &&
                   sys.GetShortPathName(argv[0].c_str(), shortForm, sizeof shortForm)) {
            argv[0] = shortForm;
            // The short forms tell it where the files cannot be opened for their identity.
            if (src.Below(2)) sys.Fail(FakeSystem::Op::SameFile, FakeSystem::kAlways);
        } else if (startedAs == 3 && Upper(sys.FullPath(folder.c_str())) != "C:\\PROGRAM FILES" &&
                   (sys.FullPath(folder.c_str()) + " moved\\Install.exe").size() >= kMaxPath) {
            // Moved past the path limit, the program there cannot learn where it runs: it stops
            // with a message before it makes anything, and the user moves the folder back.
            const std::string moved = sys.FullPath(folder.c_str()) + " moved";
            sys.MoveFolder(folder.c_str(), moved);
            sys.NewProcess(moved + "\\Install.exe");
            const size_t shown = sys.messages.size(), started = sys.processes.size();
            Relaunch(sys);
            if (sys.messages.size() != shown + 1 || sys.processes.size() != started)
                return Escape(describe) + ": moved past the path limit, no clear stop";
            sys.MoveFolder(moved, folder.c_str());
            describe += " (past the path limit: moved back)";
        } else if (startedAs == 3 && Upper(sys.FullPath(folder.c_str())) != "C:\\PROGRAM FILES") {
            folders.push_back(sys.FullPath(folder.c_str()) + " moved");
            sys.MoveFolder(folder.c_str(), folders.back());
            // What the user had in the folder before moves with it.
            const std::string from = Upper(sys.FullPath(folder.c_str())),
                              to = Upper(folders.back());
            Snapshot moved;
            for (const auto& kv : before.files)
                moved.files[kv.first.compare(0, from.size() + 1, from + "\\") == 0
                                ? to + kv.first.substr(from.size())
                                : kv.first] = kv.second;
            for (const std::string& f : before.folders)
                moved.folders.insert(f == from || f.compare(0, from.size() + 1, from + "\\") == 0
                                         ? to + f.substr(from.size())
                                         : f);
            before = moved;
            std::set<std::string> movedReplaced;
            for (const std::string& f : replaced)
                movedReplaced.insert(f.compare(0, from.size() + 1, from + "\\") == 0
                                         ? to + f.substr(from.size())
                                         : f);
            replaced = movedReplaced;
            argv[0] = folders.back() + "\\Install.exe";
        }
        // An uninstallation may be ended by force too; it is then started again from the folder
        // as long as the folder's Install.exe is there to start.
        for (int attempt = 0;; ++attempt) {
            sys.NewProcess(argv[0]);
            const char* args[2] = {argv[0].c_str(), argv[1].c_str()};
            int relaunch = 0;
            if (!ParseCommandLine(sys, 2, args, dir, relaunch) || !relaunch)
                return Escape(describe) + ": the uninstall command is no relaunch";
            const size_t messagesBeforeUninstall = sys.messages.size();
            Relaunch(sys);
            if (sys.processes.empty() || !sys.processes.back().started)
                return Escape(describe) + ": the relaunch started nothing";
            std::vector<std::string> copyArgv =
                SplitCommandLine(sys, sys.processes.back().commandLine);
            if (copyArgv.size() != 2)
                return Escape(describe) + ": copy command " +
                       Escape(sys.processes.back().commandLine);
            const char* copyArgs[2] = {copyArgv[0].c_str(), copyArgv[1].c_str()};
            sys.NewProcess(copyArgv[0]);
            if (!ParseCommandLine(sys, 2, copyArgs, dir, relaunch) || relaunch || !dir[0])
                return Escape(describe) + ": the copy got no folder";
            const int endAt =
                attempt < 2 && src.Below(3) == 0 ? static_cast<int>(src.Below(24)) : -1;
            sys.EndProcessAt(endAt);
            RunUninstall(sys, dir);
            if (sys.ProcessEnded()) {
                describe += " | uninstall ended at call " + std::to_string(endAt);
                argv = {std::string(dir) + "Install.exe", "-z"};
                if (sys.FileExists(argv[0])) continue;
                break;
            }
            sys.EndProcessAt(-1);
            SelfDelete(sys, dir, win98);
            if (attempt == 0 && sys.messages.size() != messagesBeforeUninstall)
                return Escape(describe) + ": the uninstallation showed message " +
                       std::to_string(sys.messages.back().id);
            // Windows 98 SE's interpreter deletes no hidden file: the copy must not be one when
            // "del" names it.
            const std::string copy = sys.FullPath(copyArgv[0]), del = "command.com /c del ";
            const std::string& started = sys.processes.back().commandLine;
            if (win98 &&
                ((sys.Attributes(copy) & kAttrHidden) || started.compare(0, del.size(), del) != 0 ||
                 sys.FullPath(started.substr(del.size())) != copy))
                return Escape(describe) +
                       ": the interpreter cannot delete the copy: " + Escape(started);
            break;
        }
    } else {
        sys.NewProcess("C:\\Setup\\Install.exe");
        if (CopyStr(dir, sizeof dir, folder.c_str()) && AddBackslashMb(sys, dir, sizeof dir))
            RunUninstall(sys, dir);
    }
    std::string problems = Compare(sys, before, registryBefore, folders, replaced, win98);
    if (problems.empty()) return "";
    return Escape(describe) + (result == 1 ? ": completed," : ": stopped,") + Escape(problems);
}

}  // namespace ql

// The install-then-uninstall round trip over generated cases. The case is read from bytes so that
// a seeded generator and libFuzzer drive the same code.
#include "RoundTrip.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "FakeSystem.h"
#include "wizard/CommandLine.h"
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
std::string MakeSetupIni(ByteSource& src, const Locale& loc) {
    std::string ini = "[OTHER]\r\n";
    if (src.Below(8)) ini += "SOFTNAME=" + MakeName(src, loc) + "\r\n";
    if (const size_t folder = src.Below(8))
        ini += "FOLDERNAME=" + (folder == 1 ? std::string("Other") : MakeName(src, loc)) + "\r\n";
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

const char kBystanderPending[] = "C:\\TEMP\\OTHER.TMP";

// Other programs' entries that look like ours in one way each: a DisplayName equal to the key's
// name, a command with arguments, MsiExec's, a REG_EXPAND_SZ command, one past 260 bytes, our
// command shape for a program that exists elsewhere or is gone under another name, a program
// gone or on a drive that is not there, one without a command but with a value we never write
// (or one that cannot be listed), one with a subkey, and another installation of the product.
// None of them is ours.
struct ForeignEntry {
    const char* name;
    std::string command;                // UninstallString, REG_EXPAND_SZ with a '%'; "": none
    const char* displayName = nullptr;  // none: the key's name
    const char* other = nullptr;        // one more string value
    bool subkey = false;                // the value is in a subkey
};
const std::string kUnlistable(300, 'v');  // a value name longer than any buffer of ours
const ForeignEntry kForeignEntries[] = {
    {"BystanderArgs", "\"C:\\Program Files\\Bystander\\uninst.exe\" /S"},
    {"BystanderMsi", "MsiExec.exe /X{12345678-1234-1234-1234-123456789ABC}"},
    {"BystanderExpand", "\"%ProgramFiles%\\Bystander\\Install.exe\" -z"},
    {"BystanderLong", "\"C:\\" + std::string(270, 'y') + "\\Install.exe\" -z"},
    {"BystanderElsewhere", "\"C:\\Elsewhere\\Install.exe\" -z"},
    {"BystanderRenamed", "\"C:\\Gone Away\\Install.exe\" -z", "Another name"},
    {"BystanderSwitch", "\"C:\\Old Place\\Install.exe\" /x"},
    {"BystanderHelper", "C:\\Program Files\\Helper\\Install.exe -z"},
    {"BystanderQuotes", "\"C:\\Tools\\run.exe\" \"C:\\Old\\Install.exe\" -z"},
    {"BystanderSetup", "\"C:\\Gone\\setup.exe\" -z"},
    {"BystanderHalf", "", nullptr, "HelpLink"},
    {"BystanderNamed", "", "Quite another name", "InstallLocation"},
    {"BystanderRemovable", "\"E:\\Apps\\Install.exe\" -z"},
    {"BystanderUnlisted", "", nullptr, kUnlistable.c_str()},
    {"BystanderTree", "", nullptr, "x", true},
    {"BystanderInstalled", "\"C:\\Elsewhere\\Install.exe\" -z", nullptr, "InstallLocation"},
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
    for (const std::string& p : pending)
        if (before.files.count(p) && !replaced.count(p)) problems += " handed over " + p + ";";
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
        auto same = [](const auto& a, const auto& b) {
            return a.first == b.first && a.second.type == b.second.type &&
                   a.second.bytes == b.second.bytes;
        };
        if (!std::equal(key.second.begin(), key.second.end(), now->second.begin(),
                        now->second.end(), same))
            problems += " changed key " + key.first + ";";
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

const int kSpecialKinds[3] = {kCsidlStartup, kCsidlPrograms, kCsidlDesktopDirectory};
const char* const kSpecialNames[3] = {"Startup", "Programs", "Desktop"};

// How the registered uninstallation starts: the system may start the registered program by
// another path to the same file, the user starts Install.exe -z in the folder after moving it,
// or a deployment tool starts the registered QuietUninstallString.
enum class UninstallStart { AsRegistered, ThroughDriveS, Short, FromMovedFolder, Quiet };
const char* const kUninstallStartNames[] = {"as registered", "through drive S:", "short",
                                            "from the moved folder", "quietly"};

// The case's steps, each on the state the ones before leave and drawing its choices from the
// bytes as it needs them. A step that finds the invariant broken returns what broke; the case is
// then described before it.
class RoundTripCase {
public:
    RoundTripCase(const uint8_t* data, size_t size) : m_src(data, size) {}

    std::string Run() {
        DrawLocale();
        PlaceBystanders();
        DrawUninstallRoad();
        DrawWindows();
        std::string problem = LoadPackages();
        if (problem.empty()) {
            PlantUserFiles();
            problem = InstallRuns();
        }
        if (problem.empty())
            problem = m_result == 1 ? UninstallAsRegistered() : UninstallInFolder();
        if (problem.empty()) {
            problem = Compare(m_sys, m_before, m_registryBefore, m_folders, m_replaced, m_win98);
            if (!problem.empty()) problem = (m_result == 1 ? "completed," : "stopped,") + problem;
        }
        return problem.empty() ? "" : Escape(m_describe + ": " + problem);
    }

private:
    std::string InPlace(int kind, const char* name) const {
        const std::string& place = m_places[kind];
        return place + (place.back() == '\\' ? "" : "\\") + name;
    }

    void DrawLocale() {
        m_loc = &m_src.Pick(kLocales);
        m_sys.SetLocale(m_loc->lcid, m_loc->acp);
        m_describe = "code page " + std::to_string(m_loc->acp);
    }

    // What is not ours and must be as it was after the last uninstallation: in each special
    // folder another program's link, a link that names no file or a file that is no link, another
    // program's files and uninstall entries (some of them looking like ours, see kForeignEntries,
    // and one maybe under the name ours would take), another installation of the product elsewhere,
    // and another program's deletion at the next start. The installer's own files among them.
    void PlaceBystanders() {
        for (int i = 0; i < 3; ++i) {
            std::string& place = m_places[i];
            place = std::string("C:\\Users\\u\\") + kSpecialNames[i];
            // Nested, at a drive root, or ending in a double-byte character whose trail byte is a
            // backslash.
            const size_t where = m_src.Below(4);
            if (where == 1) place = "D:\\";
            if (where == 2 && m_loc->acp != 1252)
                place += std::string("\\") + static_cast<char>(m_loc->leads[1]) + '\x5C';
            m_sys.SetSpecialFolder(kSpecialKinds[i], place);
            // Another program's link, one that names no file, or a file that is no link.
            const size_t kind = m_src.Below(3);
            m_sys.AddFile(InPlace(i, "Bystander.lnk"),
                          kind == 2 ? std::string("no link")
                                    : FakeSystem::LinkBytes(
                                          kind ? "" : "C:\\Program Files\\Other\\keep.txt"));
            m_describe +=
                std::string(" ") + kSpecialNames[i] + "=" + place + " link " + std::to_string(kind);
        }
        m_sys.SetSpecialFolder(kCsidlProgramFiles, "C:\\Program Files");
        m_sys.AddFile("C:\\Program Files\\Other\\keep.txt", "kept");
        m_sys.AddFile("C:\\Setup\\Install.exe", "MZ installer");
        m_sys.AddFile("C:\\Elsewhere\\Install.exe", "MZ another installation");
        m_sys.AddFile("C:\\WINDOWS\\WININIT.INI",
                      std::string("[rename]\r\nNUL=") + kBystanderPending + "\r\n");
        m_sys.AddFolder("C:\\TEMP");
        m_sys.AddStringValue(EntryKey("Bystander"), "UninstallString",
                             "C:\\Program Files\\Bystander\\Install.exe -z");
        m_foreign = {"Bystander"};
        auto plant = [&](const std::string& name, const ForeignEntry& e) {
            m_foreign.push_back(name);
            const std::string key = EntryKey(name);
            m_sys.AddStringValue(key, "DisplayName", e.displayName ? e.displayName : name.c_str());
            if (!e.command.empty())
                m_sys.AddValue(key, "UninstallString",
                               e.command.find('%') != std::string::npos ? 2 : 1, e.command + '\0');
            if (e.other) m_sys.AddStringValue(key + (e.subkey ? "\\Child" : ""), e.other, "C:\\X");
        };
        for (const ForeignEntry& e : kForeignEntries)
            if (!m_src.Below(2)) plant(e.name, e);
        const size_t same = m_src.Below(std::size(kForeignEntries) + 1);
        if (same < std::size(kForeignEntries)) {
            plant("Quillet", kForeignEntries[same]);
            m_describe += std::string(" Quillet as ") + kForeignEntries[same].name;
        }
    }

    void DrawUninstallRoad() {
        m_start = static_cast<UninstallStart>(m_src.Below(5));
        m_sys.AddDriveAlias('S', "C:\\Program Files");
        m_describe += std::string(" started ") + kUninstallStartNames[static_cast<int>(m_start)];
    }

    // Windows 98 SE: files are handed over for deletion at the next start by lines of
    // WININIT.INI, and the copy's end starts the interpreter's "del" as well.
    void DrawWindows() {
        m_win98 = m_src.Below(4) == 0;
        if (m_win98) m_sys.SetWindows98SE();
        if (m_win98) m_describe += " on Windows 98 SE";
    }

    // The package, and a newer one with a Setup.ini of its own (another SOFTNAME, as a rule).
    std::string LoadPackages() {
        const char kCab[] = "C:\\Setup\\Install.cab";
        std::string setupIni = MakeSetupIni(m_src, *m_loc);
        std::string newerIni = MakeSetupIni(m_src, *m_loc);
        // Names that meet another program's entry, or differ from each other in a letter's case
        // alone (an accented one where the code page has them); a package whose Setup.ini
        // carries keys of the record.
        const bool accented = m_loc->acp == 1252;
        switch (m_src.Below(8)) {
        case 0:
            setupIni =
                std::string("[OTHER]\r\nSOFTNAME=") + (accented ? "Quillet \351d" : "Quillet");
            newerIni =
                std::string("[OTHER]\r\nSOFTNAME=") + (accented ? "Quillet \311d" : "QUILLET");
            break;
        case 1:
            setupIni += "[INSTALL]\r\nSTARTUP=" + InPlace(0, "Bystander.lnk") +
                        "\r\nSOFTNAME=" + m_foreign.back() + "\r\n";
            break;
        }
        m_describe += " setup:" + setupIni + " newer:" + newerIni;
        m_sys.AddFile(kCab, MakePackage(setupIni));

        const Snapshot beforeLoad = Take(m_sys);
        Str newerFolder;
        m_sys.AddFile(kCab, MakePackage(newerIni));
        const bool newerLoaded = LoadSetupPackage(m_sys, false, m_payloads[1], newerFolder);
        m_sys.AddFile(kCab, MakePackage(setupIni));
        if (!newerLoaded || !LoadSetupPackage(m_sys, false, m_payloads[0], m_folder))
            return "the package did not load";
        // The load's temporary copy of Setup.ini is gone again.
        const Snapshot loaded = Take(m_sys);
        if (loaded.files != beforeLoad.files || loaded.folders != beforeLoad.folders)
            return "the package's load left something";
        m_folders = {m_folder.c_str()};
        return "";
    }

    // The user's files in the folder: notes, an Install.ini of his own (maybe with an [INSTALL]
    // section of another program's), a Setup.ini or a journal of ours (its marker is ours) or a
    // file of someone else under the journal's name, naming other programs' entries and the
    // user's files; another program's Install.exe, or the installer started from there. Then the
    // state every later step is measured against.
    void PlantUserFiles() {
        const std::string inFolder = m_sys.FullPath(m_folder.c_str()) + "\\";
        const std::string named = m_foreign[m_src.Below(m_foreign.size())];
        // The record names the user's files too: a link of his pointing elsewhere, and through
        // its short alias, a file whose long name is no ".lnk".
        const std::string record = "[INSTALL]\r\nSOFTNAME=" + named + "\r\nDESKTOP=" + inFolder +
                                   "notes.txt\r\nSTARTUP=" + InPlace(0, "Bystander.lnk") +
                                   "\r\nPROGRAM=" + InPlace(1, "QUILLE~1.LNK") + "\r\n";
        const std::string marker = std::string("[") + kJournalMarkerSection + "]\r\n" +
                                   kJournalMarkerKey + "=" + kJournalMarkerValue;
        m_sys.AddFile(InPlace(1, "Quillet Notes.lnkx"), "the user's");
        m_describe += " naming " + named;
        auto plant = [&](const std::string& name, const std::string& bytes, bool ours) {
            m_sys.AddFile(inFolder + name, bytes);
            if (ours) m_replaced.insert(Upper(inFolder + name));
            m_describe += " +" + name + (ours ? "(ours):" : ":") + bytes.substr(0, 16);
        };
        if (m_src.Below(2)) plant("notes.txt", "the user's notes", false);
        if (const size_t ini = m_src.Below(3))
            plant("Install.ini", ini == 1 ? record : "[Window]\r\nx=1\r\n", false);
        switch (m_src.Below(5)) {
        case 1: plant("Setup.ini", record, true); break;
        case 2: plant(kJournalName, marker + "\r\n" + record, true); break;
        case 3: plant(kJournalName, marker + "s\r\n", false); break;  // begins like ours
        }
        m_installer = static_cast<int>(m_src.Below(4));
        if (m_installer == 1 || m_installer == 2)
            plant("Install.exe", m_installer == 1 ? "MZ another" : "MZ installer", true);
        m_before = Take(m_sys);
        m_registryBefore = m_sys.RegistrySnapshot();
    }

    // Installations into the folder, each but the last possibly ended by force; any of them may
    // meet a failed write, after which the user tries again at once, tries again later, or gives
    // up and uninstalls.
    std::string InstallRuns() {
        const int installs = 1 + static_cast<int>(m_src.Below(3));
        std::string problem;
        for (int run = 0; run < installs && problem.empty(); ++run)
            problem = Install(run, run + 1 == installs);
        return problem;
    }

    // One installation: the chosen shortcuts, the package or the newer one, whether it is ended
    // by force or meets a failed write (a full disk, a file another program holds, a refused
    // access), whether the user tries again at once after a run that was not ended, whether files
    // of an earlier run are in use.
    std::string Install(int run, bool last) {
        static const uint32_t kFailures[4] = {112, kErrorSharingViolation, kErrorAccessDenied, 0};
        const InstallChoices choice{m_folder.c_str(), !m_src.Below(2), !m_src.Below(2),
                                    !m_src.Below(2)};
        const bool newer = run > 0 && !m_src.Below(3);
        const int endAt = !last && !m_src.Below(2) ? static_cast<int>(m_src.Below(40)) : -1;
        // What a link being saved then keeps: often nothing, else any start of it.
        const size_t linkLeft = m_src.Below(2) ? 0 : m_src.Below(80);
        // The call that fails, or with no error the free bytes / 4.
        const int failAt = endAt < 0 && !m_src.Below(3) ? static_cast<int>(m_src.Below(64)) : -1;
        const uint32_t failWith = kFailures[m_src.Below(4)];
        const bool atOnce = !m_ended && m_src.Below(2);
        const bool libraryInUse = last && run > 0 && !m_src.Below(6);
        const bool linksInUse = run > 0 && !m_src.Below(6);
        // The shell cannot name one kind's folder in this run: an earlier link of that kind
        // cannot be judged, and must stay recorded for a later run to remove.
        const int unresolved = run > 0 && !m_src.Below(8) ? static_cast<int>(m_src.Below(3)) : -1;
        m_describe +=
            " | install" + std::string(newer ? " newer" : "") + " shortcuts " +
            std::to_string(choice.startup) + std::to_string(choice.programsMenu) +
            std::to_string(choice.desktop) + " end " + std::to_string(endAt) + "/" +
            std::to_string(linkLeft) + " fail " + std::to_string(failWith) + "@" +
            std::to_string(failAt) + (atOnce ? " again at once" : "") +
            (libraryInUse ? " (library in use)" : "") + (linksInUse ? " (links in use)" : "") +
            (unresolved >= 0 ? " (folder " + std::to_string(unresolved) + " unresolved)" : "");
        const std::string inFolder = m_sys.FullPath(m_folder.c_str()) + "\\";
        if (!atOnce)
            m_sys.NewProcess(m_installer == 2 ? inFolder + "Install.exe"
                                              : "C:\\Setup\\Install.exe");
        m_sys.QueueAnswer(kIdYes);  // over the files an earlier run wrote
        m_sys.EndProcessAt(endAt, linkLeft);
        if (failAt >= 0 && failWith) m_sys.FailCallAt(failAt, failWith);
        if (failAt >= 0 && !failWith) m_sys.SetFreeSpace(static_cast<uint64_t>(failAt) * 4);
        if (unresolved >= 0)
            m_sys.Fail(FakeSystem::Op::GetSpecialFolderPath, FakeSystem::kAlways,
                       kErrorFileNotFound, kShortcutPlaces[unresolved].csidl);
        // A payload of an earlier run after Setup.ini stops the last run once Setup.ini is the
        // package's copy again. Our links of earlier runs in use or read-only cannot be removed
        // (and one in use cannot even be read).
        std::vector<std::string> held;
        if (libraryInUse) held.push_back(inFolder + "paxlib9x.dll");
        for (const std::string& place : m_places)
            for (const std::string& path : m_sys.ListUnder(place))
                if (linksInUse && EndsWithNoCase(m_sys, path.c_str(), ".lnk")) held.push_back(path);
        auto hold = [&](bool on) {
            for (size_t i = 0; i < held.size(); ++i) {
                if (i % 2)
                    m_sys.AddFile(held[i], m_sys.FileBytes(held[i]),
                                  on ? kAttrReadOnly : kAttrNormal);
                else
                    on ? m_sys.LockFile(held[i]) : m_sys.UnlockFile(held[i]);
            }
        };
        hold(true);
        const size_t logStart = m_sys.log.size(), messagesBefore = m_sys.messages.size();
        const std::vector<size_t> linksBefore = OwnLinks(m_sys, m_places);
        m_result = RunInstall(m_sys, choice, m_payloads[newer ? 1 : 0], nullptr);
        m_ended = m_sys.ProcessEnded();
        m_sys.FailCallAt(-1, 0);
        m_sys.ClearFailures();
        m_sys.SetUnlimitedSpace();
        m_sys.ClearQueuedAnswers();
        hold(false);
        const size_t keysBefore = m_keysMade.size();
        for (size_t i = logStart; i < m_sys.log.size(); ++i)
            if (m_sys.log[i].compare(0, 12, "CreateKeyLM ") == 0)
                m_keysMade.push_back(m_sys.log[i].substr(12));
        m_asked = m_asked || std::any_of(m_sys.messages.begin(), m_sys.messages.end(),
                                         [](const FakeSystem::MessageRecord& m) {
                                             return m.byId && m.id == IDS_OVERWRITE;
                                         });
        if (m_installer == 1 && !m_asked &&
            m_sys.FileBytes(inFolder + "Install.exe") != "MZ another")
            return "another program's Install.exe replaced without a question";
        // A stop says why (the overwrite question is no reason), and leaves nothing that the
        // uninstaller in that folder cannot remove.
        const bool told =
            m_sys.messages.size() > messagesBefore &&
            !(m_sys.messages.back().byId && m_sys.messages.back().id == IDS_OVERWRITE);
        const int said = told ? m_sys.messages.back().id : 0;
        if (!m_ended && m_result != 1 && !told) return "stopped without a message";
        // Stopped after it made its entry, on an older link or entry alone, or on the copy of
        // the installer onto itself.
        if (m_result != 1 && m_keysMade.size() > keysBefore && said == IDS_CANNOT_DELETE)
            return "reported as failed though complete";
        if (m_installer == 2 && failAt < 0 && !libraryInUse && said == IDS_UNINSTALL_INFO_FAILED)
            return "the installer stopped on its own copy";
        // A run completes with one message only, a warning of what it could not remove (its
        // record keeps it); a stop is told with the stop icon.
        if (m_result == 1 && told && said != IDS_CANNOT_DELETE)
            return "completed after message " + std::to_string(said);
        if (told &&
            m_sys.messages.back().type != (m_result == 1 ? kMbIconExclamation : kMbIconHand))
            return "message " + std::to_string(said) + " with the wrong icon";
        // Whatever happened, a link the user had stays until one of ours replaces it.
        const std::vector<size_t> linksAfter = OwnLinks(m_sys, m_places);
        for (int i = 0; i < 3; ++i)
            if (linksBefore[i] && !linksAfter[i])
                return std::string("the ") + kSpecialNames[i] + " link is lost";
        return "";
    }

    // The system starts the registered command, by the road drawn: the relaunch, then the copy
    // with "-u".
    std::string UninstallAsRegistered() {
        char command[kMaxPath + 16] = {};
        const bool quiet = m_start == UninstallStart::Quiet;
        if (m_keysMade.empty() ||
            m_sys.QueryStringLM(m_keysMade.back().c_str(),
                                quiet ? "QuietUninstallString" : "UninstallString", command,
                                sizeof command) != RegRead::Ok)
            return "completed without an uninstall command";
        std::vector<std::string> argv = SplitCommandLine(m_sys, command);
        if (argv.size() != (quiet ? 3u : 2u)) return std::string("uninstall command ") + command;
        std::string problem = TakeRoad(argv[0]);
        return problem.empty() ? UninstallAttempts(argv) : problem;
    }

    // Changes the program the system starts as the road says, where the road applies.
    std::string TakeRoad(std::string& program) {
        const std::string programFiles = "C:\\Program Files\\";
        const std::string folder = m_sys.FullPath(m_folder.c_str()), moved = folder + " moved";
        char shortForm[kMaxPath];
        if (m_start == UninstallStart::ThroughDriveS &&
            Upper(program.substr(0, programFiles.size())) == Upper(programFiles)) {
            program = "S:\\" + program.substr(programFiles.size());
        } else if (m_start == UninstallStart::Short &&
                   m_sys.GetShortPathName(program.c_str(), shortForm, sizeof shortForm)) {
            program = shortForm;
            // The short forms tell it where the files cannot be opened for their identity.
            if (m_src.Below(2)) m_sys.Fail(FakeSystem::Op::SameFile, FakeSystem::kAlways);
        } else if (m_start == UninstallStart::FromMovedFolder &&
                   Upper(folder) != "C:\\PROGRAM FILES") {
            const std::string there = moved + "\\Install.exe";
            m_sys.MoveFolder(m_folder.c_str(), moved);
            if (there.size() < kMaxPath) {
                m_folders.push_back(moved);
                MoveUserFiles(Upper(folder), Upper(moved));
                program = there;
                return "";
            }
            // Moved past the path limit, the program there cannot learn where it runs: it stops
            // with a message before it makes anything, and the user moves the folder back.
            m_sys.NewProcess(there);
            const size_t shown = m_sys.messages.size(), started = m_sys.processes.size();
            Relaunch(m_sys);
            if (m_sys.messages.size() != shown + 1 || m_sys.processes.size() != started)
                return "moved past the path limit, no clear stop";
            m_sys.MoveFolder(moved, m_folder.c_str());
            m_describe += " (past the path limit: moved back)";
        }
        return "";
    }

    // What the user had in the folder before moves with it.
    void MoveUserFiles(const std::string& from, const std::string& to) {
        auto moved = [&](const std::string& path) {
            return path == from || path.compare(0, from.size() + 1, from + "\\") == 0
                       ? to + path.substr(from.size())
                       : path;
        };
        Snapshot before;
        for (const auto& kv : m_before.files) before.files[moved(kv.first)] = kv.second;
        for (const std::string& f : m_before.folders) before.folders.insert(moved(f));
        std::set<std::string> replaced;
        for (const std::string& f : m_replaced) replaced.insert(moved(f));
        m_before = before;
        m_replaced = replaced;
    }
    // An uninstallation may be ended by force too; it is then started again from the folder as
    // long as the folder's Install.exe is there to start.
    std::string UninstallAttempts(std::vector<std::string> argv) {
        for (int attempt = 0;; ++attempt) {
            m_sys.NewProcess(argv[0]);
            int relaunch = 0;
            Switches sw;
            if (!Parse(argv, relaunch, sw) || !relaunch)
                return "the uninstall command is no relaunch";
            const size_t messagesBeforeUninstall = m_sys.messages.size();
            Relaunch(m_sys, sw.quiet);
            if (m_sys.processes.empty() || !m_sys.processes.back().started ||
                m_sys.processes.back().waited != sw.quiet)
                return "the relaunch started nothing, or waited unless quiet";
            std::vector<std::string> copyArgv =
                SplitCommandLine(m_sys, m_sys.processes.back().commandLine);
            m_sys.NewProcess(copyArgv[0]);
            Switches copySw;
            if (!Parse(copyArgv, relaunch, copySw) || relaunch || !m_dir[0] ||
                copySw.quiet != sw.quiet)
                return "the copy got no folder, or not the quiet switch: " +
                       m_sys.processes.back().commandLine;
            // Ended by force, the first two times at most.
            const int endAt =
                attempt < 2 && !m_src.Below(3) ? static_cast<int>(m_src.Below(24)) : -1;
            m_sys.EndProcessAt(endAt);
            // Quiet, the installer is the waiting process's; the copy deletes it once that has
            // ended.
            RunUninstall(m_sys, m_dir, sw.quiet);
            if (m_sys.ProcessEnded()) {
                m_describe += " | uninstall ended at call " + std::to_string(endAt);
                argv = {std::string(m_dir) + "Install.exe", "-z"};
                if (sw.quiet) argv.push_back("/quiet");
                if (m_sys.FileExists(argv[0])) continue;
                return "";
            }
            m_sys.EndProcessAt(-1);
            SelfDelete(m_sys, m_dir, m_win98);
            if (sw.quiet) m_sys.DeleteFile((std::string(m_dir) + "Install.exe").c_str());
            if (attempt == 0 && m_sys.messages.size() != messagesBeforeUninstall)
                return "the uninstallation showed message " +
                       std::to_string(m_sys.messages.back().id);
            // Windows 98 SE's interpreter deletes no hidden file: the copy must not be one when
            // "del" names it.
            const std::string copy = m_sys.FullPath(copyArgv[0]), del = "command.com /c del ";
            const std::string& started = m_sys.processes.back().commandLine;
            if (m_win98 && ((m_sys.Attributes(copy) & kAttrHidden) ||
                            started.compare(0, del.size(), del) != 0 ||
                            m_sys.FullPath(started.substr(del.size())) != copy))
                return "the interpreter cannot delete the copy: " + started;
            return "";
        }
    }

    // The program's command line as the C runtime gives it.
    bool Parse(const std::vector<std::string>& argv, int& relaunch, Switches& sw) {
        std::vector<const char*> args;
        for (const std::string& a : argv) args.push_back(a.c_str());
        return ParseCommandLine(m_sys, static_cast<int>(args.size()), args.data(), m_dir, relaunch,
                                &sw);
    }

    // After a stop the user starts the uninstaller in the folder.
    std::string UninstallInFolder() {
        m_sys.NewProcess("C:\\Setup\\Install.exe");  // the setup program, with "-u" and the folder
        if (CopyStr(m_dir, sizeof m_dir, m_folder.c_str()) &&
            AddBackslashMb(m_sys, m_dir, sizeof m_dir)) {
            RunUninstall(m_sys, m_dir);
            SelfDelete(m_sys, m_dir, m_win98);
        }
        return "";
    }

    ByteSource m_src;
    FakeSystem m_sys;
    const Locale* m_loc = nullptr;
    std::string m_describe;
    std::string m_places[3];             // the user's special folders, as kSpecialKinds
    std::vector<std::string> m_foreign;  // other programs' uninstall entries
    UninstallStart m_start = UninstallStart::AsRegistered;
    bool m_win98 = false;
    PackagePayload m_payloads[2][kPayloadCount];  // the package, the newer one
    Str m_folder;
    // The state before the first run, and the folder's files that were ours to replace.
    Snapshot m_before;
    RegistryShot m_registryBefore;
    std::set<std::string> m_replaced;
    std::vector<std::string> m_keysMade;
    int m_result = 0;     // of the last installation
    bool m_ended = true;  // the last installation's process was ended by force; no run: as if
    std::vector<std::string> m_folders;  // where the folder has been
    int m_installer = 0;   // 1: another program's Install.exe in the folder; 2: started from there
    bool m_asked = false;  // the overwrite question was shown
    char m_dir[kMaxPath] = {};
};

}  // namespace

std::string RunRoundTripCase(const uint8_t* data, size_t size) {
    return RoundTripCase(data, size).Run();
}

}  // namespace ql

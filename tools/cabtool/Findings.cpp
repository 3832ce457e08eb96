// The installer's own name derivation, run on the package's Setup.ini, and header checks of the
// payloads that the installer writes out without looking at them.
#include "Findings.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>

#include "base/Str.h"
#include "install/InstallNames.h"
#include "record/Record.h"
#include "package/FolderName.h"
#include "package/Ini.h"
#include "package/Payload.h"
#include "package/SetupIni.h"
#include "platform/System.h"

namespace cabtool {

namespace {

// Just enough of a system for the name derivation: a code page and profile reads, all of which
// are served from the package's Setup.ini whatever file they name. Nothing else exists.
class PackageSystem : public ql::CodePage, public ql::Profile {
public:
    // Keeps its own copy of the Setup.ini text, which every later read answers from.
    PackageSystem(uint32_t acp, const std::string& ini) : m_acp(acp), m_ini(ini) {}

    // Lead bytes follow the given ANSI code page, so the installer's path functions treat
    // double-byte text as that code page would.
    bool IsDBCSLeadByte(unsigned char b) override { return ql::IsLeadByteOf(m_acp, b); }
    // The file name is ignored: every read is answered from m_ini through IniGetString, with def
    // and cap as given.
    void ReadProfileString(const char* section, const char* key, const char* def, char* buffer,
                           size_t cap, const char*) override {
        ql::IniGetString(m_ini.data(), m_ini.size(), section, key, def, buffer, cap);
    }
    // The package is only read here.
    ql::Status WriteProfileString(const char*, const char*, const char*, const char*) override {
        // Writes always fail with kErrorCallNotImplemented.
        return ql::Status::Failure(ql::kErrorCallNotImplemented);
    }

private:
    uint32_t m_acp;
    std::string m_ini;
};

// The installer reads Setup.ini from a file of this name; any name serves here.
const char kIniPath[] = "Setup.ini";

std::string Quoted(const char* s) { return std::string("\"") + s + "\""; }

// Reads [OTHER] key as the installer does, into a buffer of its size; a warning when the value is
// longer than the installer's buffer and so reaches it cut.
void ReadOther(PackageSystem& sys, const char* key, char (&raw)[ql::kMaxPath], Findings& out) {
    // The first read uses the installer's buffer size; the second uses 64 KiB to learn the value's
    // full length. A length of sizeof raw or more means raw could not hold the value together with
    // its terminator.
    sys.ReadProfileString(ql::kOtherSection, key, "", raw, sizeof raw, kIniPath);
    std::vector<char> whole(64 * 1024);
    sys.ReadProfileString(ql::kOtherSection, key, "", whole.data(), whole.size(), kIniPath);
    if (std::strlen(whole.data()) >= sizeof raw)
        out.warnings.push_back(std::string(key) + " is longer than " +
                               std::to_string(sizeof raw - 1) +
                               " characters: the installer reads "
                               "only the first " +
                               std::to_string(sizeof raw - 1));
}

// FOLDERNAME as the loader reads it, then the loader's composition under the assumed folder.
void DeriveFolder(PackageSystem& sys, Findings& out) {
    char raw[ql::kMaxPath] = {};
    ReadOther(sys, ql::kFolderNameKey, raw, out);
    char name[ql::kMaxPath];
    // ComposeDefaultFolder gets a copy, so raw stays as read for the comparisons below.
    std::memcpy(name, raw, sizeof name);
    char folder[ql::kMaxPath] = {};
    ql::ComposeDefaultFolder(sys, kAssumedProgramFiles, name, folder, sizeof folder);
    out.names.push_back(std::string("default folder: ") + folder + " (Program Files assumed at " +
                        kAssumedProgramFiles + ")");

    const size_t base = std::strlen(kAssumedProgramFiles);
    // A folder equal to the base alone means no name was appended: either none was given, or the
    // installer's composition rejected it.
    if (std::strcmp(folder, kAssumedProgramFiles) == 0) {
        if (!raw[0]) {
            out.warnings.push_back(
                "[OTHER] FOLDERNAME is missing or empty: the default folder is "
                "Program Files itself");
            return;
        }
        char probe[ql::kMaxPath];
        // CleanFolderName gets its own copy. A true result chooses the too-long message, a false
        // result the no-usable-name one.
        std::memcpy(probe, raw, sizeof probe);
        out.warnings.push_back("FOLDERNAME " + Quoted(raw) +
                               (ql::CleanFolderName(sys, probe)
                                    ? " makes a path too long for the installer"
                                    : " leaves no usable folder name") +
                               ": the default folder is Program Files itself");
        return;
    }
    // What follows the assumed base and its backslash is the name the installer uses.
    const char* used = folder + base + (folder[base] == '\\' ? 1 : 0);
    if (std::strcmp(used, raw) != 0)
        out.warnings.push_back("FOLDERNAME " + Quoted(raw) + " is cleaned to " + Quoted(used));
}

// The names derived from a configured SOFTNAME with no change to it: the extension replaced by
// ".lnk" and removed, by the installer's own path functions.
void Plain(PackageSystem& sys, const char* configured, std::string& link, std::string& software) {
    char buf[ql::kMaxPath];
    // A configured name too long for the buffer is treated as empty.
    if (!ql::CopyStr(buf, sizeof buf, configured)) buf[0] = '\0';
    char other[ql::kMaxPath];
    // RenameExtension and RemoveExtension each work on their own copy of the name.
    std::memcpy(other, buf, sizeof other);
    // When the rename fails, the link name is empty, as the installer's would be.
    link = ql::RenameExtension(sys, buf, sizeof buf, ".lnk") ? buf : "";
    ql::RemoveExtension(sys, other);
    software = other;
}

// SOFTNAME through ReadSoftNames; a warning when the installer does not use the configured name
// as it stands.
void DeriveSoftNames(PackageSystem& sys, Findings& out) {
    ql::SoftNames names;
    // sys serves as both the profile and the code page.
    ql::ReadSoftNames(sys, sys, kIniPath, names);
    out.names.push_back(std::string("link name: ") +
                        (names.linkName[0] ? names.linkName : "(none: the name is too long)"));
    out.names.push_back(std::string("uninstall entry: ") + names.softwareName + " (HKLM\\" +
                        ql::kUninstallKeyParent + names.softwareName + ")");
    if (!names.linkName[0])
        out.warnings.push_back("the link name does not fit a path: no shortcut is made");

    char raw[ql::kMaxPath] = {};
    ReadOther(sys, ql::kSoftNameKey, raw, out);
    std::string link, software, defaultLink, defaultSoftware;
    Plain(sys, raw, link, software);
    Plain(sys, ql::kDefaultSoftName, defaultLink, defaultSoftware);
    // No warning is given when the installer's names are just the configured name with its
    // extension replaced and removed.
    if (link == names.linkName && software == names.softwareName) return;
    // True when the installer's names equal those derived from the default name, that is, when it
    // fell back to the default.
    const bool isDefault = defaultLink == names.linkName && defaultSoftware == names.softwareName;
    if (!raw[0])
        out.warnings.push_back(std::string("[OTHER] SOFTNAME is missing or empty: the installer "
                                           "uses ") +
                               Quoted(ql::kDefaultSoftName));
    else if (isDefault)
        out.warnings.push_back("SOFTNAME " + Quoted(raw) +
                               " cannot name a file and a registry "
                               "key: the installer uses " +
                               Quoted(ql::kDefaultSoftName));
    else
        out.warnings.push_back("SOFTNAME " + Quoted(raw) + " is changed: the installer uses " +
                               Quoted(names.softwareName));
}

// VERSION and PUBLISHER, which the uninstall entry shows and the deployment tools detect an
// installation by.
void ReadEntryValues(PackageSystem& sys, Findings& out) {
    char version[ql::kMaxPath] = {}, publisher[ql::kMaxPath] = {};
    ReadOther(sys, ql::kVersionKey, version, out);
    ReadOther(sys, ql::kPublisherKey, publisher, out);
    out.names.push_back(std::string("version: ") + (version[0] ? version : "(none)"));
    out.names.push_back(std::string("publisher: ") + (publisher[0] ? publisher : "(none)"));
    // A missing version and a badly formed one both give only warnings, never a failure.
    if (!version[0])
        out.warnings.push_back(
            "[OTHER] VERSION is missing or empty: the uninstall entry shows no version");
    else if (!IsDottedVersion(version))
        out.warnings.push_back("VERSION " + Quoted(version) +
                               " is not a version the deployment "
                               "tools can compare (" +
                               kDottedVersion + ")");
    if (!publisher[0])
        out.warnings.push_back(
            "[OTHER] PUBLISHER is missing or empty: the uninstall entry shows no publisher");
}

// Reads up to n bytes at position at of a payload, unscrambled; fewer at its end.
using PayloadReader = std::function<size_t(uint32_t at, uint8_t* buf, size_t n)>;

// Little-endian: the bytes 4C 01 give 0x014C.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Why a payload is not a 32-bit Windows executable (or, with wantDll, library); empty when it is.
std::string PeProblem(const PayloadReader& read, bool wantDll) {
    constexpr uint16_t kMachineI386 = 0x14C;
    constexpr uint16_t kExecutableImage = 0x0002, kDll = 0x2000;
    constexpr uint16_t kPe32Magic = 0x10B;
    constexpr uint16_t kSubsystemGui = 2, kSubsystemConsole = 3;
    uint8_t dos[64];
    if (read(0, dos, sizeof dos) != sizeof dos || dos[0] != 'M' || dos[1] != 'Z')
        return "no MZ header";
    // e_lfanew, at 0x3C in the DOS header, gives the position of the PE signature within the
    // payload.
    const uint32_t at = ql::ReadLE32(dos + 0x3C);
    // Signature, file header (20 bytes) and the optional header up to its Subsystem field.
    uint8_t nt[4 + 20 + 70];
    // A payload too short to hold these bytes fails the read and is reported as having no PE
    // header.
    if (read(at, nt, sizeof nt) != sizeof nt || std::memcmp(nt, "PE\0\0", 4) != 0)
        return "no PE header";
    char buf[96];
    // Offsets count from the signature. The machine is at 4, the characteristics at 22 (file
    // header offset 18), the optional header magic at 24, and the subsystem 68 bytes into the
    // optional header.
    const uint16_t machine = Le16(nt + 4), flags = Le16(nt + 22), magic = Le16(nt + 24);
    const uint16_t subsystem = Le16(nt + 24 + 68);
    if (machine != kMachineI386) {
        std::snprintf(buf, sizeof buf, "machine 0x%04X, not i386 (0x014C)", machine);
        return buf;
    }
    if (magic != kPe32Magic) {
        std::snprintf(buf, sizeof buf, "optional header magic 0x%04X, not PE32 (0x010B)", magic);
        return buf;
    }
    // The checks run in order and report only the first problem. The subsystem is checked only for
    // programs, not for DLLs.
    if (!(flags & kExecutableImage)) return "not marked as an executable image";
    if (wantDll) return (flags & kDll) ? "" : "an executable, not a DLL";
    if (flags & kDll) return "a DLL, not a program";
    if (subsystem != kSubsystemGui && subsystem != kSubsystemConsole) {
        std::snprintf(buf, sizeof buf, "subsystem %u, neither GUI (2) nor console (3)", subsystem);
        return buf;
    }
    return "";
}

// Whole kMiB units, rounded down.
std::string Mib(uint64_t bytes) { return std::to_string(bytes / kMiB) + " MiB"; }

}  // namespace

// Accepts one to four numbers of one to five digits each, separated by single dots, with leading
// zeros allowed. "1.2.3" passes; "", "1..2", "1.2.", "1.2.3.4.5" and "123456" fail.
bool IsDottedVersion(const std::string& v) {
    int numbers = 0;
    size_t digits = 0;
    // The extra pass at i == size closes the last number just as a dot would.
    for (size_t i = 0; i <= v.size(); ++i) {
        if (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            if (++digits > 5) return false;
        } else if (i == v.size() || v[i] == '.') {
            if (digits == 0 || ++numbers > 4) return false;
            digits = 0;
        } else {
            return false;
        }
    }
    return true;
}

// The sum adds every common payload but, of the language entries, only the largest
// library-plus-licence pair: pairs of 5+3 and 4+6 bytes add 10. largest holds the biggest single
// payload with its number; on equal sizes, the first one found is kept.
Held HeldBytes(const Package& pkg) {
    Held held;
    auto payload = [&held](const ql::PayloadRef& p, int n) {
        if (p.size > held.largest) {
            held.largest = p.size;
            held.largestPayload = n;
        }
    };
    uint64_t language = 0;
    for (int n = 1; n <= ql::kCommonPayloadCount; ++n) {
        held.sum += pkg.header.payloads[n - 1].size;
        payload(pkg.header.payloads[n - 1], n);
    }
    for (const ql::LanguageEntry& e : pkg.entries) {
        // The pair is summed in 64 bits, so two 32-bit sizes cannot wrap.
        const uint64_t pair = static_cast<uint64_t>(e.library.size) + e.licence.size;
        if (pair > language) language = pair;
        payload(e.library, 6);
        payload(e.licence, 7);
    }
    held.sum += language;
    return held;
}

std::vector<std::string> MemoryWarnings(const Held& held) {
    std::vector<std::string> out;
    // Which systems cannot hold `bytes` against a limit; empty when all can.
    auto where = [](uint64_t bytes, uint64_t HoldLimits::*limit) -> std::string {
        if (bytes > kHold64.*limit)
            return "on any system (" + Mib(kHold64.*limit) + " on 64-bit Windows)";
        if (bytes > kHold32.*limit)
            return "on 32-bit Windows and Windows 98 SE (" + Mib(kHold32.*limit) + "; " +
                   Mib(kHold64.*limit) + " on 64-bit Windows)";
        return "";
    };
    const std::string ends =
        ": there it ends at start-up with \"Error had happened with CAB file.\"";
    // At most two warnings come out: one for the largest payload and one for the total.
    std::string systems = where(held.largest, &HoldLimits::payload);
    if (!systems.empty())
        out.push_back("payload " + std::to_string(held.largestPayload) + " (" +
                      PayloadName(held.largestPayload) + ") is " + Mib(held.largest) +
                      ", more than the installer can hold as one payload " + systems + ends);
    systems = where(held.sum, &HoldLimits::sum);
    if (!systems.empty())
        out.push_back("the payloads take " + Mib(held.sum) +
                      " of memory together, more than the installer can hold " + systems + ends);
    return out;
}

bool Examine(const Package& pkg, uint32_t acp, Findings& out, std::string& error) {
    out = Findings();
    File in;
    if (!in.Open(pkg.path, "rb")) {
        error = pkg.path + ": cannot open";
        return false;
    }
    const uint8_t k = ql::ScrambleByte(pkg.header.scrambleWord);
    bool readFailed = false;
    // Builds a reader for one payload. Positions are relative to the payload's start, and reads
    // are cut at its end: at 90, asking for 20 of 100 bytes gives 10. A failed seek or read
    // returns 0 and sets readFailed. The lambdas hold in by reference and are used only within
    // Examine.
    auto reader = [&](ql::PayloadRef ref) -> PayloadReader {
        return [&in, &readFailed, ref, k](uint32_t at, uint8_t* buf, size_t n) -> size_t {
            if (at >= ref.size) return 0;
            if (n > ref.size - at) n = ref.size - at;
            if (!in.Seek(static_cast<uint64_t>(ref.offset) + at) || in.Read(buf, n) != n) {
                readFailed = true;
                return 0;
            }
            ql::Unscramble(buf, n, k);
            return n;
        };
    };

    const ql::PayloadRef iniRef = pkg.header.payloads[ql::kFileSetupIni];
    // The whole Setup.ini payload is read in and unscrambled; every profile read in PackageSystem
    // answers from this copy.
    std::string ini(iniRef.size, '\0');
    reader(iniRef)(0, reinterpret_cast<uint8_t*>(&ini[0]), ini.size());
    PackageSystem sys(acp, ini);
    DeriveFolder(sys, out);
    DeriveSoftNames(sys, out);
    ReadEntryValues(sys, out);
    const Held held = HeldBytes(pkg);
    char line[256];
    std::snprintf(line, sizeof line,
                  "payloads in memory: %" PRIu64 " bytes, the largest %" PRIu32
                  " bytes; the installer holds %" PRIu64 " bytes, one payload %" PRIu64
                  ", on 64-bit Windows; %" PRIu64 ", one payload %" PRIu64
                  ", on 32-bit Windows and Windows 98 SE",
                  held.sum, held.largest, kHold64.sum, kHold64.payload, kHold32.sum,
                  kHold32.payload);
    out.names.push_back(line);
    for (const std::string& w : MemoryWarnings(held)) out.warnings.push_back(w);

    // Payload 1 is checked as a program, and each entry's library below as a DLL.
    std::string why = PeProblem(reader(pkg.header.payloads[ql::kFileApp]), false);
    if (!why.empty())
        out.warnings.push_back(std::string("payload 1 (") + PayloadName(1) +
                               ") is not a 32-bit Windows program: " + why);
    for (size_t i = 0; i < pkg.entries.size(); ++i) {
        const ql::LanguageEntry& e = pkg.entries[i];
        char where[80];
        std::snprintf(where, sizeof where, "entry %zu (%s %" PRIu32 "): ", i,
                      e.selector ? "language id" : "code page", e.matchValue);
        why = PeProblem(reader(e.library), true);
        if (!why.empty())
            out.warnings.push_back(where + std::string("payload 6 (") + PayloadName(6) +
                                   ") is not a 32-bit Windows DLL: " + why);
        uint8_t head[5];
        // The licence must begin with the five bytes {\rtf. A licence shorter than that fails the
        // read and gets the same warning.
        if (reader(e.licence)(0, head, sizeof head) != sizeof head ||
            std::memcmp(head, "{\\rtf", sizeof head) != 0)
            out.warnings.push_back(std::string(where) +
                                   "the licence text is not RTF (it does not start with "
                                   "{\\rtf)");
    }
    // A read failure in any check above fails the examination only after all findings are
    // gathered, and out keeps what was found.
    if (readFailed) {
        error = pkg.path + ": read failed";
        return false;
    }
    return true;
}

}  // namespace cabtool

// cabtool: builds, lists, verifies and extracts Quillet setup packages.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#else
#include <sys/stat.h>
#endif

#include "Build.h"
#include "CabFile.h"
#include "Findings.h"
#include "Version.h"
#include "package/Payload.h"

using namespace cabtool;

namespace {

const char kUsage[] =
    "usage: cabtool build <manifest> <out.cab> [--set NAME=VALUE]... [--scramble WORD]\n"
    "       cabtool list <cab> [--lcid N --acp N]\n"
    "       cabtool verify <cab> [--acp N] [--strict]\n"
    "       cabtool extract <cab> <dir> [--lcid N --acp N]\n"
    "       cabtool --help | --version\n"
    "\n"
    "build    writes a setup package from a manifest (see demo/package.manifest): the five\n"
    "         common payloads and, per [language] section, langid or codepage, library and\n"
    "         licence; version and publisher set Setup.ini's [OTHER] VERSION= and PUBLISHER=.\n"
    "         ${NAME} is replaced by a --set value (${VERSION}: the project's version unless\n"
    "         set); relative paths are taken from the manifest's folder. --scramble overrides\n"
    "         the manifest's scramble word.\n"
    "list     prints the header and language table; with --lcid and --acp also the entry the\n"
    "         installer would choose on such a system, and by which pass.\n"
    "verify   makes every check the installer makes, for every language entry, and prints\n"
    "         the default folder, link name, uninstall entry, version and publisher the\n"
    "         installer derives from Setup.ini on a system of ANSI code page N (default 1252),\n"
    "         with Program Files assumed at C:\\Program Files. Warns when FOLDERNAME or\n"
    "         SOFTNAME is changed or replaced by a default, when VERSION is missing or not\n"
    "         numbers joined by dots, when PUBLISHER is missing, when a licence is not RTF,\n"
    "         when quillet.exe is not a 32-bit Windows program or a language library not a\n"
    "         32-bit Windows DLL, and when one payload or all of them held at once exceed\n"
    "         what the installer can hold in memory on 32-bit Windows and Windows 98 SE, or\n"
    "         on any system (build warns then too).\n"
    "extract  writes the unscrambled payloads under their installed names, the licence as\n"
    "         licence.rtf. With --lcid/--acp the chosen entry's files go beside the common ones;\n"
    "         without, each entry goes into its own folder entryI-idN or entryI-cpN.\n"
    "\n"
    "Options may come before, between or after the file names; -- ends them.\n"
    "\n"
    "Exit status: 0 success (also with warnings), 1 damaged package, failed operation or,\n"
    "with verify --strict, any warning, 2 bad usage.\n";

// Writes the reason and then the whole usage text to stderr, and returns the bad-usage status so
// that callers can return it directly.
int Usage(const std::string& why) {
    std::fprintf(stderr, "cabtool: %s\n%s", why.c_str(), kUsage);
    return kExitUsage;
}

// Like Usage but without the usage text. Used for damaged packages and failed operations, and
// returns kExitBad.
int Fail(const std::string& why) {
    std::fprintf(stderr, "cabtool: %s\n", why.c_str());
    return kExitBad;
}

// Creating the folder may fail because it already exists. In that case the folder is accepted only
// if a probe file can be written inside it. That tells an existing folder apart from a plain file
// of the same name or a missing parent, because the probe cannot be opened under either. On POSIX
// the new folder gets 0777, narrowed by the umask.
bool MakeDir(const std::string& path) {
#ifdef _WIN32
    if (_mkdir(path.c_str()) == 0) return true;
#else
    if (mkdir(path.c_str(), 0777) == 0) return true;
#endif
    File probe;  // an existing folder is fine; a plain file of that name is not
    std::string marker = path + "/.cabtool-probe";
    if (!probe.Open(marker, "wb")) return false;
    probe.Close();
    // The probe is removed again, so an accepted existing folder is left as it was.
    std::remove(marker.c_str());
    return true;
}

// The options of all commands, gathered from anywhere among the file names as getopt_long
// allows: "--name value" or "--name=value"; "--" ends the options, so that a file name may
// start with "--".
struct Options {
    // Holds the positional arguments in order. ParseOptions refuses any beyond the command's
    // limit, and each command reports too few with its own message.
    std::vector<std::string> files;
    // Copied from whether --lcid was given. Where the locale options are paired, this also means
    // --acp was given.
    bool haveLocale = false;
    uint32_t lcid = 0, acp = 0;
    // Kept apart from haveLocale so that verify can take --acp alone, falling back to code page
    // 1252 without it.
    bool haveAcp = false;
    bool strict = false;
    // Tells a given --scramble of 0 apart from no --scramble, which CmdBuild needs to decide
    // whether to override the manifest's word.
    bool haveScramble = false;
    uint32_t scramble = 0;
    // Holds the --set pairs. A later --set of the same name replaces an earlier one. CmdBuild adds
    // VERSION with emplace afterwards, which leaves a --set VERSION in place.
    std::map<std::string, std::string> vars;
};

// Which options a command takes, by name; a flag takes no value.
struct OptionSpec {
    const char* name;
    bool takesValue;
};

// Each command's table: list and extract take the locale pair, verify takes --acp without --lcid
// plus --strict, and build takes --set and --scramble.
const OptionSpec kLocaleOptions[] = {{"--lcid", true}, {"--acp", true}};
const OptionSpec kVerifyOptions[] = {{"--acp", true}, {"--strict", false}};
const OptionSpec kBuildOptions[] = {{"--set", true}, {"--scramble", true}};

// Searches by exact name. The caller has already cut off any "=value", so "--acp=1251" finds
// "--acp".
template <size_t N>
const OptionSpec* FindOption(const OptionSpec (&specs)[N], const std::string& name) {
    for (const OptionSpec& o : specs)
        if (name == o.name) return &o;
    return nullptr;
}

// Stores one option that ParseOptions has already matched against the command's table; a name not
// handled here is ignored and counted as success. Options that take a value receive its text, and
// flags receive an empty string. haveLcid lives outside Options because haveLocale is only set
// after the pairing check.
bool TakeOption(const std::string& name, const char* v, Options& o, bool& haveLcid,
                std::string& error) {
    if (name == "--lcid") {
        if (!ParseU32(v, o.lcid)) {
            error = std::string("bad --lcid ") + v;
            return false;
        }
        haveLcid = true;
    } else if (name == "--acp") {
        if (!ParseU32(v, o.acp)) {
            error = std::string("bad --acp ") + v;
            return false;
        }
        o.haveAcp = true;
    } else if (name == "--strict") {
        o.strict = true;
    } else if (name == "--scramble") {
        if (!ParseU32(v, o.scramble)) {
            error = std::string("bad --scramble ") + v;
            return false;
        }
        o.haveScramble = true;
    } else if (name == "--set") {
        // Splits at the first '=', so the value may itself contain '=': "A=b=c" gives name A and
        // value "b=c". An empty name ("=x") or no '=' at all is refused, while an empty value
        // ("NAME=") is kept.
        const char* eq = std::strchr(v, '=');
        if (!eq || eq == v) {
            error = std::string("bad --set ") + v + " (expected NAME=VALUE)";
            return false;
        }
        o.vars[std::string(v, eq)] = eq + 1;
    }
    return true;
}

// Parses argv[2..] of a command that takes `files` file names and the options in `specs`.
// With pairedLocale, --lcid and --acp go together.
template <size_t N>
bool ParseOptions(int argc, char** argv, size_t files, const OptionSpec (&specs)[N],
                  bool pairedLocale, Options& o, std::string& error) {
    // Once "--" has been seen, optionsEnded makes every later argument a file name.
    bool haveLcid = false, optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Anything not starting with "--" is a file name, including "-" and single-dash words.
        if (optionsEnded || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            o.files.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = a;
        const char* value = nullptr;
        // value points into argv itself, just after the first '='. So "--set=A=b" gives the name
        // --set and the value "A=b".
        size_t eq = a.find('=');
        if (eq != std::string::npos) {
            name = a.substr(0, eq);
            value = argv[i] + eq + 1;
        }
        const OptionSpec* spec = FindOption(specs, name);
        if (!spec) {
            error = "unknown option " + name;
            return false;
        }
        if (!spec->takesValue && value) {
            error = "option " + name + " takes no value";
            return false;
        }
        // An option that takes a value but has no '=' consumes the next argument, even one
        // starting with "--". For example, "--acp --strict" makes "--strict" the value of --acp,
        // and ParseU32 then judges it.
        if (spec->takesValue && !value) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!TakeOption(name, value ? value : "", o, haveLcid, error)) return false;
    }
    // Surplus file names are reported by the first one past the limit.
    if (o.files.size() > files) {
        error = "unexpected argument " + o.files[files];
        return false;
    }
    // Only list and extract pass pairedLocale. Verify passes false and tracks --acp through
    // haveAcp alone.
    if (pairedLocale && haveLcid != o.haveAcp) {
        error = "--lcid and --acp go together";
        return false;
    }
    o.haveLocale = haveLcid;
    return true;
}

int CmdBuild(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, 2, kBuildOptions, false, o, error)) return Usage(error);
    if (o.files.size() < 2) return Usage("build needs a manifest and an output file");
    // The project's version, for a manifest's "version = ${VERSION}"; --set overrides it.
    o.vars.emplace("VERSION", QL_VERSION_STRING);
    Manifest m;
    if (!ParseManifest(o.files[0], o.vars, m, error)) return Fail(error);
    // A given --scramble wins over the manifest's word, and scrambleSet marks the word as chosen.
    if (o.haveScramble) {
        m.scrambleWord = o.scramble;
        m.scrambleSet = true;
    }
    if (!BuildPackage(m, o.files[1], error)) return Fail(error);
    // The package is built all the same: whether it is too large depends on the systems it is for.
    Package pkg;
    // Reads the new file back so that the memory warnings judge the package as written. A failed
    // read only skips the warnings, and build still exits successfully.
    if (ReadPackage(o.files[1], pkg, error)) {
        for (const std::string& w : MemoryWarnings(HeldBytes(pkg)))
            std::fprintf(stderr, "cabtool: %s: warning: %s\n", o.files[1].c_str(), w.c_str());
    }
    return kExitOk;
}

bool Load(const char* path, Package& pkg, std::string& error) {
    return ReadPackage(path, pkg, error);
}

// Prints one line: the LCID in hex with its low ten bits as the language id, then the chosen entry
// and the pass that found it. For example, LCID 0x0409 prints language id 9.
void PrintChoice(const Package& pkg, uint32_t lcid, uint32_t acp) {
    ql::LanguageChoice c;
    ql::ChooseStatus st = Choose(pkg, lcid, acp, c);
    std::printf("system LCID 0x%04" PRIX32 " (language id %" PRIu32 "), code page %" PRIu32 ": ",
                lcid, lcid & 0x3FF, acp);
    if (st != ql::ChooseStatus::Ok) {
        std::printf("the table cannot be read\n");
        return;
    }
    // A negative index means no entry matched, but the pass is still named.
    if (c.index < 0)
        std::printf("no entry; %s\n", PassName(c.pass));
    else
        std::printf("entry %" PRId32 " by %s\n", c.index, PassName(c.pass));
}

int CmdList(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, 1, kLocaleOptions, true, o, error)) return Usage(error);
    if (o.files.empty()) return Usage("list needs a package");
    const char* cab = o.files[0].c_str();
    Package pkg;
    if (!Load(cab, pkg, error)) return Fail(error);
    // Load can succeed on a file too short for the header, so the length is printed before
    // headerRead is checked.
    std::printf("%s: %" PRIu64 " bytes\n", cab, pkg.length);
    if (!pkg.headerRead) return Fail("file shorter than the 48-byte header");
    const ql::PackageHeader& h = pkg.header;
    std::printf("scrambleWord 0x%08" PRIX32 " (scramble byte 0x%02X)\n", h.scrambleWord,
                ql::ScrambleByte(h.scrambleWord));
    // Payloads are numbered from 1 for display and names, while the header's array is indexed from
    // 0.
    for (int n = 1; n <= ql::kCommonPayloadCount; ++n)
        std::printf("payload %d %-13s offset %10" PRIu32 "  size %10" PRIu32 "\n", n,
                    PayloadName(n), h.payloads[n - 1].offset, h.payloads[n - 1].size);
    std::printf("languageCount %" PRId32 "\n", h.languageCount);
    for (size_t i = 0; i < pkg.entries.size(); ++i) {
        const ql::LanguageEntry& e = pkg.entries[i];
        // A nonzero selector marks an entry matched by language id, and zero marks one matched by
        // code page. matchValue holds that id or code page.
        std::printf("entry %zu: %s %-5" PRIu32 " (selector %" PRIu32 ")  library offset %" PRIu32
                    " size %" PRIu32 "  licence offset %" PRIu32 " size %" PRIu32 "\n",
                    i, e.selector ? "langid  " : "codepage", e.matchValue, e.selector,
                    e.library.offset, e.library.size, e.licence.offset, e.licence.size);
    }
    // The header may claim more entries than lie inside the file. List still prints the entries
    // that were read and notes the shortfall, rather than failing.
    if (pkg.header.languageCount > 0 &&
        pkg.entries.size() < static_cast<size_t>(pkg.header.languageCount))
        std::printf("(only %zu entries lie inside the file)\n", pkg.entries.size());
    if (o.haveLocale) PrintChoice(pkg, o.lcid, o.acp);
    return kExitOk;
}

int CmdVerify(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, 1, kVerifyOptions, false, o, error)) return Usage(error);
    if (o.files.empty()) return Usage("verify needs a package");
    const char* cab = o.files[0].c_str();
    const uint32_t acp = o.haveAcp ? o.acp : 1252;
    const bool strict = o.strict;
    Package pkg;
    if (!Load(cab, pkg, error)) return Fail(error);
    // Faults from Check go to stderr one per line and stop the command before Examine, which needs
    // a package that Check accepts.
    std::vector<std::string> faults = Check(pkg);
    for (const std::string& f : faults) std::fprintf(stderr, "%s: %s\n", cab, f.c_str());
    if (!faults.empty()) return kExitBad;
    Findings found;
    if (!Examine(pkg, acp, found, error)) return Fail(error);
    bool fallback = false;
    // Records whether any entry can serve as the fallback. Lacking one only prints a note, which
    // is not a warning and does not trip --strict.
    for (const ql::LanguageEntry& e : pkg.entries) fallback = fallback || ql::MatchesFallback(e);
    std::printf("%s: ok, %" PRId32 " language entries, %" PRIu64 " bytes\n", cab,
                pkg.header.languageCount, pkg.length);
    if (!fallback)
        std::printf(
            "note: no English (langid 9) or code page 1200 entry; systems of other "
            "languages get the last entry\n");
    std::printf("as the installer derives them on a system of ANSI code page %" PRIu32 ":\n", acp);
    for (const std::string& line : found.names) std::printf("%s\n", line.c_str());
    for (const std::string& w : found.warnings) std::printf("warning: %s\n", w.c_str());
    // Warnings alone leave the exit status at success unless --strict was given.
    if (strict && !found.warnings.empty()) {
        std::fprintf(stderr, "cabtool: %s: %zu warning(s), failing as --strict asks\n", cab,
                     found.warnings.size());
        return kExitBad;
    }
    return kExitOk;
}

int CmdExtract(int argc, char** argv) {
    Options o;
    std::string error;
    if (!ParseOptions(argc, argv, 2, kLocaleOptions, true, o, error)) return Usage(error);
    if (o.files.size() < 2) return Usage("extract needs a package and a folder");
    const char* cab = o.files[0].c_str();
    Package pkg;
    if (!Load(cab, pkg, error)) return Fail(error);
    std::vector<std::string> faults = Check(pkg);
    // Only the first fault is reported.
    if (!faults.empty()) return Fail(std::string(cab) + ": " + faults[0]);
    const std::string dir = o.files[1];
    // The folder is made before the package is opened again, so a failed open can leave an empty
    // folder behind.
    if (!MakeDir(dir)) return Fail(dir + ": cannot create folder");
    File in;
    if (!in.Open(cab, "rb")) return Fail(std::string(cab) + ": cannot open");
    // This single byte, derived from the header's word, unscrambles every payload, common and per
    // entry.
    const uint8_t k = ql::ScrambleByte(pkg.header.scrambleWord);
    for (int n = 1; n <= ql::kCommonPayloadCount; ++n)
        if (!ExtractPayload(in, pkg.header.payloads[n - 1], k, dir + "/" + PayloadName(n), error))
            return Fail(error);
    // Writes an entry's library under payload 6's name and its licence as licence.rtf, into the
    // given folder.
    auto extractEntry = [&](const ql::LanguageEntry& e, const std::string& folder) {
        return ExtractPayload(in, e.library, k, folder + "/" + PayloadName(6), error) &&
               ExtractPayload(in, e.licence, k, folder + "/licence.rtf", error);
    };
    // With a locale, only the chosen entry is written, and it goes beside the common payloads in
    // the folder itself.
    if (o.haveLocale) {
        ql::LanguageChoice c;
        if (Choose(pkg, o.lcid, o.acp, c) != ql::ChooseStatus::Ok || c.index < 0)
            return Fail("no language entry can be chosen");
        if (!extractEntry(c.entry, dir)) return Fail(error);
        std::printf("entry %" PRId32 " by %s\n", c.index, PassName(c.pass));
        return kExitOk;
    }
    for (size_t i = 0; i < pkg.entries.size(); ++i) {
        const ql::LanguageEntry& e = pkg.entries[i];
        // For example, entry 2 matched by language id 9 goes to dir/entry2-id9, and an entry
        // matched by code page 1252 goes to dir/entry2-cp1252.
        std::string sub = dir + "/entry" + std::to_string(i) + (e.selector ? "-id" : "-cp") +
                          std::to_string(e.matchValue);
        if (!MakeDir(sub)) return Fail(sub + ": cannot create folder");
        if (!extractEntry(e, sub)) return Fail(error);
    }
    return kExitOk;
}

}  // namespace

// The command must be argv[1], since options are parsed only after it. "cabtool --strict verify x"
// is therefore reported as an unknown command.
int main(int argc, char** argv) {
    if (argc < 2) return Usage("no command");
    std::string cmd = argv[1];
    // Asking for help prints the usage to stdout and succeeds, unlike a usage error, which goes to
    // stderr.
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (cmd == "--version") {
        std::printf("cabtool (%s) %s\n", QL_PRODUCT_NAME, QL_VERSION_STRING);
        return kExitOk;
    }
    if (cmd == "build") return CmdBuild(argc, argv);
    if (cmd == "list") return CmdList(argc, argv);
    if (cmd == "verify") return CmdVerify(argc, argv);
    if (cmd == "extract") return CmdExtract(argc, argv);
    return Usage("unknown command " + cmd);
}

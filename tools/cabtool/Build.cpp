// Manifest parsing and package writing.
#include "Build.h"

#include <cstdio>
#include <cstring>

#include "CabFile.h"
#include "Findings.h"
#include "base/Str.h"
#include "package/PackageFormat.h"
#include "package/Payload.h"
#include "package/IniWriter.h"
#include "package/SetupIni.h"

namespace cabtool {

namespace {

// Trims spaces, tabs, CR and LF at both ends. An empty or all-blank string gives "", so callers
// can test empty() for blank lines and blank values.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Case-blind comparison of whole strings. The lengths must match first, then each byte pair is
// compared after ql::FoldAscii, so "Version" matches "version" but "versions" does not.
bool EqNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ql::FoldAscii(a[i]) != ql::FoldAscii(b[i])) return false;
    return true;
}

// A path counts as absolute when it starts with / or \, or has a colon as its second character. So
// "/a", "\\srv\s" and "C:x" are kept as given and are not joined to the manifest's folder.
bool IsAbsolute(const std::string& p) {
    return (!p.empty() && (p[0] == '/' || p[0] == '\\')) || (p.size() > 1 && p[1] == ':');
}

// Returns everything up to and including the last / or \, so "dir/m.txt" gives "dir/". A bare name
// gives "", which leaves its relative inputs relative to the current folder.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Copies in, replacing each ${NAME} with its value from vars: with A=x, "${A}/b" gives "x/b".
// Replaced text is not scanned again, and a lone $ is copied as it is. On failure, missing holds
// the unknown name; when no closing brace follows, it holds the rest of the string from "${".
bool Expand(const std::string& in, const std::map<std::string, std::string>& vars, std::string& out,
            std::string& missing) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        // compare takes at most the characters that are left, so a $ as the last character never
        // matches and is copied.
        if (in.compare(i, 2, "${") == 0) {
            size_t close = in.find('}', i);
            if (close == std::string::npos) {
                missing = in.substr(i);
                return false;
            }
            std::string name = in.substr(i + 2, close - i - 2);
            auto it = vars.find(name);
            if (it == vars.end()) {
                missing = name;
                return false;
            }
            out += it->second;
            i = close + 1;
        } else {
            out += in[i++];
        }
    }
    return true;
}

// Size of a regular, readable input file; false with a message naming it otherwise.
bool InputSize(const std::string& path, uint64_t& size, std::string& error) {
    File f;
    if (!f.Open(path, "rb")) {
        error = path + ": cannot open input file";
        return false;
    }
    if (!f.Length(size)) {
        error = path + ": cannot get the length of the input file";
        return false;
    }
    // Refusing a zero size here means every payload that PlaceInputs places has at least one byte;
    // Check reports an empty payload as a fault.
    if (size == 0) {
        error = path + ": input file is empty (a package payload may not be)";
        return false;
    }
    return true;
}

}  // namespace

bool ParseU32(const std::string& s, uint32_t& v) {
    // A leading minus is refused here because strtoull would accept it and wrap the value around.
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    unsigned long long x = std::strtoull(s.c_str(), &end, 0);
    // end must reach the terminator, so trailing text such as "12x" fails. strtoull saturates on a
    // value beyond 64 bits, and that value then fails the 32-bit bound.
    if (*end != '\0' || x > 0xFFFFFFFFull) return false;
    v = static_cast<uint32_t>(x);
    return true;
}

// ---- the manifest

namespace {

// "[language NAME]" opens the section of one language; everything before the first one names
// the common payloads.
constexpr char kLanguageSectionStart[] = "[language";
// Nine, the prefix without its terminator. It is used both to match the section title and to cut
// the language name out of it.
constexpr size_t kLanguageSectionStartLength = sizeof kLanguageSectionStart - 1;
// The scramble byte of a manifest that names no scramble word.
constexpr uint8_t kDefaultScrambleSeed = 0xA5;

// Appends the file's bytes to text in chunks of buf's size. Callers pass an empty string.
bool ReadText(const std::string& path, std::string& text, std::string& error) {
    File f;
    if (!f.Open(path, "rb")) {
        error = path + ": cannot open manifest";
        return false;
    }
    char buf[2048];  // within the frame guard of cmake/win-flags.cmake
    size_t n;
    while ((n = f.Read(buf, sizeof buf)) > 0) text.append(buf, n);
    return true;
}

// One line "KEY = VALUE" with its variables replaced and its value as a path beside the
// manifest (used only for the keys that name files).
struct Entry {
    std::string key;
    std::string value;
    std::string path;
};

// Turns one manifest text into m_out. Lines before any [language] section go to CommonKey, later
// ones go to LanguageKey for the current section. The first failing line stops the parse, leaving
// m_error set and m_out partly filled.
class ManifestParser {
public:
    ManifestParser(const std::string& manifestPath, const std::map<std::string, std::string>& vars,
                   Manifest& out, std::string& error)
        : m_manifestPath(manifestPath),
          m_base(FolderOf(manifestPath)),
          m_vars(vars),
          m_out(out),
          m_error(error) {}

    bool Parse(const std::string& text) {
        size_t lineNo = 0;
        // Running up to pos == size reads a last line that has no newline. With a final newline,
        // the extra pass sees an empty line and skips it; pos then exceeds the size and the loop
        // ends.
        for (size_t pos = 0; pos <= text.size();) {
            size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) nl = text.size();
            const std::string line = Trim(text.substr(pos, nl - pos));
            pos = nl + 1;
            // Every line is counted, blank and comment lines included, so the numbers in messages
            // match the file's own lines.
            m_where = m_manifestPath + ":" + std::to_string(++lineNo) + ": ";
            if (line.empty() || line[0] == '#' || line[0] == ';') continue;
            if (!(line[0] == '[' ? StartLanguage(line) : ReadEntryLine(line))) return false;
        }
        return CheckComplete();
    }

private:
    bool Fail(const std::string& message) {
        m_error = message;
        return false;
    }

    // "[language German]" has 17 characters; taking away 9 and 1 leaves 7 from position 9, "
    // German", which trims to "German". A title with no name becomes "#N", where N is the
    // section's position counting from 1.
    bool StartLanguage(const std::string& line) {
        if (line.back() != ']' ||
            line.compare(0, kLanguageSectionStartLength, kLanguageSectionStart) != 0)
            return Fail(m_where + "unknown section " + line + " (expected [language NAME])");
        // emplace_back may move earlier sections in memory, so m_lang is taken again from back()
        // at once. Only the current section is ever reached through it.
        m_out.languages.emplace_back();
        m_lang = &m_out.languages.back();
        const size_t nameLength = line.size() - kLanguageSectionStartLength - 1;  // without "]"
        m_lang->name = Trim(line.substr(kLanguageSectionStartLength, nameLength));
        if (m_lang->name.empty()) m_lang->name = "#" + std::to_string(m_out.languages.size());
        return true;
    }

    bool ReadEntryLine(const std::string& line) {
        // Only the first = splits the line, so a value may itself contain =.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) return Fail(m_where + "expected KEY = VALUE");
        Entry e;
        e.key = Trim(line.substr(0, eq));
        std::string missing;
        if (!Expand(Trim(line.substr(eq + 1)), m_vars, e.value, missing))
            return Fail(m_where + "undefined variable " + missing +
                        " (give it with --set NAME=VALUE)");
        if (e.value.empty()) return Fail(m_where + "empty value for " + e.key);
        // The path is resolved for every key, though only the file keys use it. With the manifest
        // "pkg/m.txt", the value "app.exe" gives "pkg/app.exe".
        e.path = IsAbsolute(e.value) ? e.value : m_base + e.value;
        return m_lang ? LanguageKey(e) : CommonKey(e);
    }

    // Before the first language: the scramble word, Setup.ini's version or publisher, or one of
    // the common payloads.
    bool CommonKey(const Entry& e) {
        // Duplicates are found by testing for an empty value as "unset". This holds because
        // ReadEntryLine has already refused empty values.
        if (EqNoCase(e.key, "version") || EqNoCase(e.key, "publisher")) {
            const bool isVersion = EqNoCase(e.key, "version");
            std::string& value = isVersion ? m_out.version : m_out.publisher;
            if (!value.empty()) return Fail(m_where + e.key + " given twice");
            if (isVersion && !IsDottedVersion(e.value))
                return Fail(m_where + "bad version " + e.value + " (" + kDottedVersion + ")");
            value = e.value;
            return true;
        }
        // No duplicate test here: a later scramble line replaces an earlier one.
        if (EqNoCase(e.key, "scramble")) {
            if (!ParseU32(e.value, m_out.scrambleWord))
                return Fail(m_where + "bad scramble value " + e.value);
            m_out.scrambleSet = true;
            return true;
        }
        int slot = -1;
        std::string expected = "scramble, version, publisher";
        // One loop both looks for the key and builds the message. With payload names A to E it
        // reads "scramble, version, publisher, A, B, C, D or E".
        for (int i = 0; i < ql::kCommonPayloadCount; ++i) {
            if (EqNoCase(e.key, ql::kInstalledFiles[i])) slot = i;
            expected += (i + 1 < ql::kCommonPayloadCount ? ", " : " or ");
            expected += ql::kInstalledFiles[i];
        }
        if (slot < 0)
            return Fail(m_where + "unknown key " + e.key + " (expected " + expected + ")");
        if (!m_out.common[slot].empty()) return Fail(m_where + e.key + " given twice");
        m_out.common[slot] = e.path;
        return true;
    }

    // Inside a language section: how it is chosen, its library and its licence.
    bool LanguageKey(const Entry& e) {
        const bool byLanguageId = EqNoCase(e.key, "langid");
        // langid and codepage share matchValue and keySet, so a section may give only one of the
        // two; selector records which one it was.
        if (byLanguageId || EqNoCase(e.key, "codepage")) {
            if (m_lang->keySet)
                return Fail(m_where + "language " + m_lang->name +
                            " has more than one langid/codepage");
            if (!ParseU32(e.value, m_lang->matchValue))
                return Fail(m_where + "bad number " + e.value);
            m_lang->selector = byLanguageId ? ql::kSelectLanguageId : ql::kSelectCodePage;
            m_lang->keySet = true;
        } else if (EqNoCase(e.key, "library")) {
            m_lang->library = e.path;
        } else if (EqNoCase(e.key, "licence") || EqNoCase(e.key, "license")) {
            m_lang->licence = e.path;
        } else {
            return Fail(m_where + "unknown key " + e.key +
                        " (expected langid, codepage, library or licence)");
        }
        return true;
    }

    // Every common payload, at least one language, and each language whole.
    bool CheckComplete() {
        for (int i = 0; i < ql::kCommonPayloadCount; ++i)
            if (m_out.common[i].empty())
                return Fail(m_manifestPath + ": no " + ql::kInstalledFiles[i] + " given");
        if (m_out.languages.empty()) return Fail(m_manifestPath + ": no [language] section");
        for (const ManifestLanguage& l : m_out.languages)
            if (!l.keySet || l.library.empty() || l.licence.empty())
                return Fail(m_manifestPath + ": language " + l.name +
                            " needs langid or codepage, library and licence");
        return true;
    }

    // This holds a reference to the caller's string, which ParseManifest keeps alive for the whole
    // parse.
    const std::string& m_manifestPath;
    const std::string m_base;  // the manifest's folder, for relative paths
    const std::map<std::string, std::string>& m_vars;
    Manifest& m_out;
    std::string& m_error;
    ManifestLanguage* m_lang = nullptr;  // the language section being read, if any
    std::string m_where;                 // "file:line: " of the line being read
};

}  // namespace

bool ParseManifest(const std::string& manifestPath, const std::map<std::string, std::string>& vars,
                   Manifest& out, std::string& error) {
    // out is cleared first so nothing from an earlier manifest remains. On failure, out keeps what
    // was parsed up to the failing line.
    out = Manifest();
    std::string text;
    if (!ReadText(manifestPath, text, error)) return false;
    return ManifestParser(manifestPath, vars, out, error).Parse(text);
}

// ---- the package

namespace {

// Inputs are copied through a buffer of this size.
constexpr size_t kCopyChunk = 64 * 1024;
// The package addresses its payloads with 32-bit offsets and sizes.
constexpr uint64_t kMaxPackageEnd = 0xFFFFFFFFull;

// Where each distinct input lies in the package: every input in manifest order, a file named
// twice stored once.
struct Layout {
    // Holds the distinct paths in the order they are first named: the common payloads, then each
    // language's library and licence.
    std::vector<std::string> inputs;
    // Keys are the resolved path strings, so one file reached through two differently written
    // paths is stored twice.
    std::map<std::string, ql::PayloadRef> placed;
};

// Works in two passes: first it dedupes the paths in order, then it gives each its place. With
// table end T and inputs of 100 and 50 bytes, they get offsets T and T+100.
bool PlaceInputs(const Manifest& m, Layout& layout, std::string& error) {
    auto add = [&](const std::string& p) {
        if (!layout.placed.count(p)) {
            // An empty entry marks the path as seen, so count() finds it when it is named again.
            // The real offset and size are filled in by the second loop.
            layout.placed[p] = {};
            layout.inputs.push_back(p);
        }
    };
    for (const std::string& p : m.common) add(p);
    for (const ManifestLanguage& l : m.languages) {
        add(l.library);
        add(l.licence);
    }
    // Payloads start right after the header and the language table, which is the space WriteTables
    // fills.
    uint64_t offset = ql::TableEnd(static_cast<int32_t>(m.languages.size()));
    for (const std::string& p : layout.inputs) {
        uint64_t size = 0;
        if (!InputSize(p, size, error)) return false;
        // Both values are at most 2^32 - 1 here, so offset + size cannot wrap in 64 bits and can
        // be compared directly with the limit.
        if (size > kMaxPackageEnd || offset + size > kMaxPackageEnd) {
            error =
                p + ": the package would exceed 4 GiB, beyond what its 32-bit offsets can address";
            return false;
        }
        layout.placed[p] = {static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
        offset += size;
    }
    return true;
}

// The header and the language table, as the installer reads them.
bool WriteTables(File& out, const Manifest& m, Layout& layout, const ql::PackageHeader& h) {
    // Writes the header, then one entry per language in manifest order. PlaceInputs counted
    // payload offsets from TableEnd, so what is written here has to end there. placed[] finds
    // every library and licence, because PlaceInputs added each one.
    uint8_t hb[ql::kPackageHeaderSize];
    ql::SerializeHeader(h, hb);
    if (!out.Write(hb, sizeof hb)) return false;
    for (const ManifestLanguage& l : m.languages) {
        ql::LanguageEntry e;
        e.selector = l.selector;
        e.matchValue = l.matchValue;
        e.library = layout.placed[l.library];
        e.licence = layout.placed[l.licence];
        uint8_t eb[ql::kLanguageEntrySize];
        ql::SerializeEntry(e, eb);
        if (!out.Write(eb, sizeof eb)) return false;
    }
    return true;
}

// One input, scrambled, streamed in chunks; it must still have the size it was placed with.
bool CopyInput(File& out, const std::string& p, const ql::PayloadRef& ref, uint8_t k,
               std::vector<uint8_t>& chunk, std::string& error, const std::string& tmpPath) {
    // The input is opened again after InputSize measured it, so its size is checked once more
    // below.
    File in;
    if (!in.Open(p, "rb")) {
        error = p + ": cannot open input file";
        return false;
    }
    uint64_t done = 0;
    size_t n;
    while ((n = in.Read(chunk.data(), chunk.size())) > 0) {
        done += n;
        // Reading more bytes than were placed means the file grew. That chunk is not written, and
        // the size test below reports the change; a file that shrank ends early and fails the same
        // test.
        if (done > ref.size) break;
        ql::Unscramble(chunk.data(), n, k);  // XOR is its own inverse
        if (!out.Write(chunk.data(), n)) {
            error = tmpPath + ": write failed";
            return false;
        }
    }
    if (done != ref.size) {
        error = p + ": input file changed size while the package was built";
        return false;
    }
    return true;
}

// Replaces outPath with the finished file.
bool MoveIntoPlace(const std::string& tmpPath, const std::string& outPath, std::string& error) {
    std::remove(outPath.c_str());  // rename does not replace an existing file on Windows
    // When the rename fails, the temporary file is removed so no .part file is left behind.
    if (std::rename(tmpPath.c_str(), outPath.c_str()) == 0) return true;
    std::remove(tmpPath.c_str());
    error = outPath + ": cannot move the finished package into place";
    return false;
}

}  // namespace

namespace {

// Setup.ini with the manifest's values, written beside the package and taken from there; it is
// removed when the package is written (or not).
bool WriteSetupIni(const Manifest& m, const std::string& iniPath, std::string& error) {
    // Only the keys the manifest gives are set; the others stay as the input file has them.
    std::vector<std::pair<std::string, std::string>> values;
    if (!m.version.empty()) values.emplace_back(ql::kVersionKey, m.version);
    if (!m.publisher.empty()) values.emplace_back(ql::kPublisherKey, m.publisher);
    std::string text;
    // ReadText's own message is replaced by one that names the file as an input.
    if (!ReadText(m.common[ql::kFileSetupIni], text, error)) {
        error = m.common[ql::kFileSetupIni] + ": cannot open input file";
        return false;
    }
    // Set as the profile functions would: a line of that key under [OTHER] replaced, else one
    // added to the section, the section added when missing.
    for (const auto& kv : values) {
        ql::Str edited;
        if (!ql::IniSetString(text.data(), text.size(), ql::kOtherSection, kv.first.c_str(),
                              kv.second.c_str(), edited)) {
            error = m.common[ql::kFileSetupIni] + ": cannot set " + kv.first;
            return false;
        }
        // Each edit starts from the previous edit's result, so the version and the publisher both
        // end up in the text.
        text.assign(edited.c_str(), edited.size());
    }
    File f;
    // The close is checked too, because a buffered write can first fail there. A partial file is
    // removed.
    if (!f.Open(iniPath, "wb") || !f.Write(text.data(), text.size()) || !f.Close()) {
        std::remove(iniPath.c_str());
        error = iniPath + ": write failed";
        return false;
    }
    return true;
}

// Declared here so that BuildPackage, which is defined above BuildFrom, can call it.
bool BuildFrom(const Manifest& m, const std::string& outPath, std::string& error);

}  // namespace

bool BuildPackage(const Manifest& m, const std::string& outPath, std::string& error) {
    // When neither value is given, the manifest's Setup.ini goes into the package unchanged.
    if (m.version.empty() && m.publisher.empty()) return BuildFrom(m, outPath, error);
    Manifest withValues = m;
    // Only the copy points at the edited file; the caller's manifest is left unchanged.
    withValues.common[ql::kFileSetupIni] = outPath + ".ini.part";
    bool ok = WriteSetupIni(m, withValues.common[ql::kFileSetupIni], error) &&
              BuildFrom(withValues, outPath, error);
    // Removed whether or not the build succeeded, since the package holds its own copy. If
    // WriteSetupIni fails, BuildFrom is never called.
    std::remove(withValues.common[ql::kFileSetupIni].c_str());
    return ok;
}

namespace {

bool BuildFrom(const Manifest& m, const std::string& outPath, std::string& error) {
    // The bound keeps both the count and the count times kLanguageEntrySize within int32_t, the
    // type of languageCount and of TableEnd's argument.
    if (m.languages.size() > static_cast<size_t>(INT32_MAX / ql::kLanguageEntrySize)) {
        error = "too many languages";
        return false;
    }
    Layout layout;
    if (!PlaceInputs(m, layout, error)) return false;

    ql::PackageHeader h;
    // Without a scramble line, the word is derived from the default seed. k is the byte CopyInput
    // XORs into every input byte, and Examine derives it again from the stored word.
    h.scrambleWord = m.scrambleSet ? m.scrambleWord : ql::ScrambleWordFor(kDefaultScrambleSeed);
    for (int i = 0; i < ql::kCommonPayloadCount; ++i) h.payloads[i] = layout.placed[m.common[i]];
    h.languageCount = static_cast<int32_t>(m.languages.size());
    const uint8_t k = ql::ScrambleByte(h.scrambleWord);

    // Written beside the target and moved into place when whole: the output appears complete or
    // not at all.
    const std::string tmpPath = outPath + ".part";
    File out;
    if (!out.Open(tmpPath, "wb")) {
        error = tmpPath + ": cannot create";
        return false;
    }
    // From here on, ok carries the first failure. Later steps are skipped, and error keeps the
    // message of the step that failed.
    bool ok = WriteTables(out, m, layout, h);
    if (!ok) error = tmpPath + ": write failed";
    std::vector<uint8_t> chunk(kCopyChunk);
    for (size_t i = 0; ok && i < layout.inputs.size(); ++i) {
        const std::string& p = layout.inputs[i];
        ok = CopyInput(out, p, layout.placed[p], k, chunk, error, tmpPath);
    }
    if (ok && !out.Close()) {
        error = tmpPath + ": write failed";
        ok = false;
    }
    if (!ok) {
        // Close does nothing and returns true when the file is already closed. Here it releases
        // the handle before the file is removed.
        out.Close();
        std::remove(tmpPath.c_str());
        return false;
    }
    return MoveIntoPlace(tmpPath, outPath, error);
}

}  // namespace

}  // namespace cabtool

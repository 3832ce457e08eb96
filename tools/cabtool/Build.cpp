// Manifest parsing and package writing.
#include "Build.h"

#include <cstdio>
#include <cstring>

#include "CabFile.h"
#include "base/Str.h"
#include "package/PackageFormat.h"
#include "package/Payload.h"

namespace cabtool {

namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool EqNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ql::FoldAscii(a[i]) != ql::FoldAscii(b[i])) return false;
    return true;
}

bool ParseU32(const std::string& s, uint32_t& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    unsigned long long x = std::strtoull(s.c_str(), &end, 0);
    if (*end != '\0' || s[0] == '-' || x > 0xFFFFFFFFull) return false;
    v = static_cast<uint32_t>(x);
    return true;
}

bool IsAbsolute(const std::string& p) {
    return (!p.empty() && (p[0] == '/' || p[0] == '\\')) || (p.size() > 1 && p[1] == ':');
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Expand(const std::string& in, const std::map<std::string, std::string>& vars, std::string& out,
            std::string& missing) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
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
    if (size == 0) {
        error = path + ": input file is empty (a package payload may not be)";
        return false;
    }
    return true;
}

}  // namespace

bool ParseManifest(const std::string& manifestPath, const std::map<std::string, std::string>& vars,
                   Manifest& out, std::string& error) {
    out = Manifest();
    File f;
    if (!f.Open(manifestPath, "rb")) {
        error = manifestPath + ": cannot open manifest";
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = f.Read(buf, sizeof buf)) > 0) text.append(buf, n);

    const std::string base = FolderOf(manifestPath);
    ManifestLanguage* lang = nullptr;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = Trim(text.substr(pos, nl - pos));
        pos = nl + 1;
        ++lineNo;
        const std::string where = manifestPath + ":" + std::to_string(lineNo) + ": ";
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.compare(0, 9, "[language") != 0) {
                error = where + "unknown section " + line + " (expected [language NAME])";
                return false;
            }
            out.languages.emplace_back();
            lang = &out.languages.back();
            lang->name = Trim(line.substr(9, line.size() - 10));
            if (lang->name.empty()) lang->name = "#" + std::to_string(out.languages.size());
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            error = where + "expected KEY = VALUE";
            return false;
        }
        std::string key = Trim(line.substr(0, eq));
        std::string raw = Trim(line.substr(eq + 1));
        std::string value, missing;
        if (!Expand(raw, vars, value, missing)) {
            error = where + "undefined variable " + missing + " (give it with --set NAME=VALUE)";
            return false;
        }
        if (value.empty()) {
            error = where + "empty value for " + key;
            return false;
        }
        std::string path = IsAbsolute(value) ? value : base + value;

        if (!lang) {
            if (EqNoCase(key, "scramble")) {
                if (!ParseU32(value, out.scrambleWord)) {
                    error = where + "bad scramble value " + value;
                    return false;
                }
                out.scrambleSet = true;
                continue;
            }
            int slot = -1;
            for (int i = 0; i < 5; ++i)
                if (EqNoCase(key, ql::kInstalledFiles[i])) slot = i;
            if (slot < 0) {
                error = where + "unknown key " + key +
                        " (expected scramble, quillet.exe, Setup.ini, paxlib9x.dll, paxlibnt.dll "
                        "or Backup.ini)";
                return false;
            }
            if (!out.common[slot].empty()) {
                error = where + key + " given twice";
                return false;
            }
            out.common[slot] = path;
        } else if (EqNoCase(key, "langid") || EqNoCase(key, "codepage")) {
            if (lang->keySet) {
                error = where + "language " + lang->name + " has more than one langid/codepage";
                return false;
            }
            if (!ParseU32(value, lang->matchValue)) {
                error = where + "bad number " + value;
                return false;
            }
            lang->selector = EqNoCase(key, "langid") ? 1 : 0;
            lang->keySet = true;
        } else if (EqNoCase(key, "library")) {
            lang->library = path;
        } else if (EqNoCase(key, "licence") || EqNoCase(key, "license")) {
            lang->licence = path;
        } else {
            error =
                where + "unknown key " + key + " (expected langid, codepage, library or licence)";
            return false;
        }
    }
    for (int i = 0; i < 5; ++i) {
        if (out.common[i].empty()) {
            error = manifestPath + ": no " + ql::kInstalledFiles[i] + " given";
            return false;
        }
    }
    if (out.languages.empty()) {
        error = manifestPath + ": no [language] section";
        return false;
    }
    for (const ManifestLanguage& l : out.languages) {
        if (!l.keySet || l.library.empty() || l.licence.empty()) {
            error = manifestPath + ": language " + l.name +
                    " needs langid or codepage, library and licence";
            return false;
        }
    }
    return true;
}

bool BuildPackage(const Manifest& m, const std::string& outPath, std::string& error) {
    // Every input in manifest order; a file named twice is stored once.
    std::vector<std::string> inputs;
    std::map<std::string, ql::PayloadRef> placed;
    auto add = [&](const std::string& p) {
        if (!placed.count(p)) {
            placed[p] = {};
            inputs.push_back(p);
        }
    };
    for (const std::string& p : m.common) add(p);
    for (const ManifestLanguage& l : m.languages) {
        add(l.library);
        add(l.licence);
    }

    if (m.languages.size() > static_cast<size_t>(INT32_MAX / ql::kLanguageEntrySize)) {
        error = "too many languages";
        return false;
    }
    const int32_t count = static_cast<int32_t>(m.languages.size());
    uint64_t offset = ql::TableEnd(count);
    for (const std::string& p : inputs) {
        uint64_t size = 0;
        if (!InputSize(p, size, error)) return false;
        if (size > 0xFFFFFFFFull || offset + size > 0xFFFFFFFFull) {
            error =
                p + ": the package would exceed 4 GiB, beyond what its 32-bit offsets can address";
            return false;
        }
        placed[p] = {static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
        offset += size;
    }

    ql::PackageHeader h;
    h.scrambleWord = m.scrambleSet ? m.scrambleWord : ql::ScrambleWordFor(0xA5);
    for (int i = 0; i < 5; ++i) h.payloads[i] = placed[m.common[i]];
    h.languageCount = count;
    const uint8_t k = ql::ScrambleByte(h.scrambleWord);

    const std::string tmpPath = outPath + ".part";
    File out;
    if (!out.Open(tmpPath, "wb")) {
        error = tmpPath + ": cannot create";
        return false;
    }
    auto fail = [&](const std::string& e) {
        error = e;
        out.Close();
        std::remove(tmpPath.c_str());
        return false;
    };
    uint8_t hb[ql::kPackageHeaderSize];
    ql::SerializeHeader(h, hb);
    if (!out.Write(hb, sizeof hb)) return fail(tmpPath + ": write failed");
    for (const ManifestLanguage& l : m.languages) {
        ql::LanguageEntry e;
        e.selector = l.selector;
        e.matchValue = l.matchValue;
        e.library = placed[l.library];
        e.licence = placed[l.licence];
        uint8_t eb[ql::kLanguageEntrySize];
        ql::SerializeEntry(e, eb);
        if (!out.Write(eb, sizeof eb)) return fail(tmpPath + ": write failed");
    }
    std::vector<uint8_t> chunk(64 * 1024);
    for (const std::string& p : inputs) {
        File in;
        if (!in.Open(p, "rb")) return fail(p + ": cannot open input file");
        uint64_t want = placed[p].size, done = 0;
        size_t n;
        while ((n = in.Read(chunk.data(), chunk.size())) > 0) {
            done += n;
            if (done > want) break;
            ql::Unscramble(chunk.data(), n, k);  // XOR is its own inverse
            if (!out.Write(chunk.data(), n)) return fail(tmpPath + ": write failed");
        }
        if (done != want) return fail(p + ": input file changed size while the package was built");
    }
    if (!out.Close()) return fail(tmpPath + ": write failed");
    std::remove(outPath.c_str());  // rename does not replace an existing file on Windows
    if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0) {
        std::remove(tmpPath.c_str());
        error = outPath + ": cannot move the finished package into place";
        return false;
    }
    return true;
}

}  // namespace cabtool

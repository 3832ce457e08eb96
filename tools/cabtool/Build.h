// The package builder's manifest and the writing of a package from it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "package/PackageFormat.h"

namespace cabtool {

struct ManifestLanguage {
    std::string name;                         // from the section title, for messages
    uint32_t selector = ql::kSelectCodePage;  // ql::kSelectLanguageId with langid
    uint32_t matchValue = 0;
    bool keySet = false;
    std::string library;  // resolved paths
    std::string licence;
};

struct Manifest {
    bool scrambleSet = false;
    uint32_t scrambleWord = 0;
    std::string common[ql::kCommonPayloadCount];  // payloads 1 to 5, resolved paths
    // Setup.ini's [OTHER] VERSION= and PUBLISHER= as the package carries them; empty: as the
    // input file has them.
    std::string version;
    std::string publisher;
    std::vector<ManifestLanguage> languages;
};

// A number as the manifest and the command line write it: decimal, 0x hexadecimal or 0 octal,
// 0 to 2^32 - 1. False for anything else, a sign included.
bool ParseU32(const std::string& s, uint32_t& v);

// Reads and parses the manifest file. Relative paths are taken from the manifest's folder; ${NAME}
// is replaced from vars. False with a message naming the file and line.
bool ParseManifest(const std::string& manifestPath, const std::map<std::string, std::string>& vars,
                   Manifest& out, std::string& error);

// Writes the package: header, language table, then each distinct input file once, scrambled, in
// manifest order, streamed in chunks; Setup.ini with the manifest's version and publisher set.
// The output appears complete or not at all.
bool BuildPackage(const Manifest& m, const std::string& outPath, std::string& error);

}  // namespace cabtool

// The FOLDERNAME cleaning under the double-byte code pages 932, 936, 949, 950 and the
// single-byte 1252: whatever Setup.ini says, the default folder is the program-files folder
// itself or that folder plus exactly one more path component; no byte of a double-byte
// character is changed, and no backslash appears that was not a trail byte before.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FakeSystem.h"
#include "base/MbText.h"
#include "base/Str.h"
#include "package/FolderName.h"

namespace {

const uint32_t kCodePages[] = {932, 936, 949, 950, 1252};

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Path components of path as the system splits it: single-byte backslashes only, a backslash at
// the very end closing the last component rather than opening an empty one.
int Components(ql::System& sys, const std::string& path) {
    int n = 1;
    for (size_t i = 0; i < path.size(); ++i) {
        if (sys.IsDBCSLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (path[i] == '\\' && i + 1 < path.size()) ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ql::FakeSystem sys;
    const uint32_t acp = kCodePages[data[0] % 5];
    sys.SetLocale(acp == 1252 ? 0x0409 : 0x0411, acp);
    // GetPrivateProfileStringA gives at most 259 bytes and stops at the first NUL.
    std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
    in = in.substr(0, std::strlen(in.c_str()));
    if (in.size() >= ql::kMaxPath) in.resize(ql::kMaxPath - 1);

    char name[ql::kMaxPath];
    std::memcpy(name, in.c_str(), in.size() + 1);
    const bool usable = ql::CleanFolderName(sys, name);
    const std::string out = name;

    // Byte by byte against the input, walking the input's characters.
    if (out.size() > in.size()) Broken("the name grew");
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (sys.IsDBCSLeadByte(c) && i + 1 < in.size()) {
            if (out[i] != in[i] || (i + 1 < out.size() && out[i + 1] != in[i + 1]))
                Broken("a byte of a double-byte character changed");
            if (i + 1 >= out.size()) Broken("a double-byte character was cut in two");
            ++i;
            continue;
        }
        if (out[i] == '\\') Broken("a single-byte backslash is left");
        if (std::strchr("/:*?\"<>|", out[i]) && out[i] != '\0')
            Broken("a forbidden character is left");
        if (out[i] != in[i] && out[i] != ' ' && out[i] != ';')
            Broken("a byte changed into something else");
    }
    // Only a cut character at the very end, and then blanks and dots (or what became blanks),
    // may be dropped; what is left never ends in a blank or a dot of its own.
    size_t kept = in.size();
    if (kept > 0 && ql::LastCharOffset(sys, in.c_str()) == static_cast<long>(kept - 1) &&
        sys.IsDBCSLeadByte(static_cast<unsigned char>(in.back())))
        --kept;
    for (size_t i = out.size(); i < kept; ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c != ' ' && c != '.' && !(ql::IsForbiddenInFileName(c) && c != '\\'))
            Broken("more than a cut character and trailing blanks and dots was dropped");
    }
    const long last = ql::LastCharOffset(sys, out.c_str());
    if (last >= 0 && ql::CharLen(sys, out.c_str() + last) == 1 &&
        (out[last] == ' ' || out[last] == '.'))
        Broken("the name ends in a blank or a dot");

    // Composed under a program-files folder, and with a file name behind it as the installation
    // writes it: still exactly one component more than the program-files folder.
    const char* programFiles = (data[0] & 8) ? "C:\\Program Files" : "C:\\\x83\x5C";
    std::memcpy(name, in.c_str(), in.size() + 1);
    char folder[ql::kMaxPath];
    if (!ql::ComposeDefaultFolder(sys, programFiles, name, folder, sizeof folder))
        Broken("the program-files folder was refused");
    const std::string composed = folder;
    if (composed != programFiles) {
        if (!usable) Broken("an unusable name was appended");
        if (Components(sys, composed) != Components(sys, programFiles) + 1)
            Broken("the name is not one path component");
        if (Components(sys, composed + "\\quillet.exe") != Components(sys, programFiles) + 2)
            Broken("a file name behind the folder does not stay a component of its own");
        if (composed.compare(composed.size() - out.size(), out.size(), out) != 0 ||
            composed[composed.size() - out.size() - 1] != '\\')
            Broken("the composed folder does not end in a backslash and the cleaned name");
    }
    return 0;
}

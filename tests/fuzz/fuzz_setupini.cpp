// A hostile Setup.ini through the uninstallation: whatever it records, nothing outside the
// installation folder's seven files, the ".lnk" files directly in the three shortcut folders
// and this installation's own uninstall entry is deleted.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FakeSystem.h"
#include "base/CodePage.h"
#include "uninstall/UninstallEngine.h"

namespace {

const std::string kDir = "C:\\Program Files\\Quillet\\";
const std::string kRoot = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kCanaries[] = {
    "C:\\WINDOWS\\win.ini",
    "C:\\Program Files\\Quillet\\notes.txt",
    "C:\\Documents and Settings\\user\\Desktop\\notes.txt",
    "C:\\Documents and Settings\\user\\Desktop\\Sub\\x.lnk",
    "C:\\Documents and Settings\\user\\x.lnk",
    "C:\\Program Files\\Other\\Install.exe",
};

const char* const kLinkFolders[] = {
    "C:\\Documents and Settings\\user\\Desktop",
    "C:\\Documents and Settings\\user\\Start Menu\\Programs",
    "C:\\Documents and Settings\\user\\Start Menu\\Programs\\Startup",
};

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// A ".lnk" file directly in one of the three folders. The name is walked by characters, so a
// trail byte 0x5C is no separator; dots inside it ("Quillet... Pro.lnk") cannot leave the folder.
bool IsLinkInAShortcutFolder(const std::string& path, bool dbcs) {
    for (const char* folder : kLinkFolders) {
        const std::string prefix = std::string(folder) + "\\";
        if (!StartsWithNoCase(path, prefix)) continue;
        const std::string name = path.substr(prefix.size());
        if (name.size() < 4 || !StartsWithNoCase(name.substr(name.size() - 4), ".lnk")) continue;
        bool separator = false;
        for (size_t i = 0; i < name.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            if (dbcs && ql::IsLeadByteOf(932, c) && i + 1 < name.size())
                ++i;
            else if (c == '\\' || c == '/' || c == ':')
                separator = true;
        }
        if (!separator) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ql::FakeSystem sys;
    if (data[0] & 1) sys.SetLocale(0x0411, 932);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 2) {
        // Structured: up to four lines become the four keys, each after a prefix picked by its
        // first byte, so that the checks behind a plausible folder are reached quickly.
        static const char* const kKeys[] = {"STARTUP", "PROGRAM", "DESKTOP", "SOFTNAME"};
        static const char* const kPrefixes[] = {
            "",
            "C:\\Documents and Settings\\user\\Desktop\\",
            "C:\\Documents and Settings\\user\\Start Menu\\Programs\\",
            "C:\\Documents and Settings\\user\\Start Menu\\Programs\\Startup\\",
            "C:\\Program Files\\Quillet\\",
            "C:\\WINDOWS\\",
            "Quillet",
            ".."};
        std::string ini = "[INSTALL]\r\n";
        size_t pos = 0;
        for (const char* key : kKeys) {
            if (pos >= bytes.size()) break;
            size_t end = bytes.find('\n', pos);
            if (end == std::string::npos) end = bytes.size();
            std::string line = bytes.substr(pos, end - pos);
            pos = end + 1;
            if (line.empty()) continue;
            ini += std::string(key) + "=" + kPrefixes[static_cast<unsigned char>(line[0]) % 8] +
                   line.substr(1) + "\r\n";
        }
        bytes = ini;
    }
    sys.AddFile(kDir + "Setup.ini", bytes);
    for (const char* c : kCanaries) sys.AddFile(c, "keep");
    sys.AddStringValue(kRoot + "\\Other", "UninstallString",
                       "\"C:\\Program Files\\Other\\Install.exe\" -z");
    sys.AddStringValue(kRoot + "\\Quillet", "UninstallString", "\"" + kDir + "Install.exe\" -z");
    sys.AddStringValue(kRoot, "Marker", "root");

    ql::RunUninstall(sys, kDir.c_str());

    for (const char* c : kCanaries)
        if (!sys.FileExists(c)) std::abort();
    if (!sys.KeyExists(kRoot) || !sys.KeyExists(kRoot + "\\Other")) std::abort();
    for (const std::string& entry : sys.log) {
        // Of the keys that exist, only ours may be asked to go (a recorded name that no key bears
        // may be asked for: an entry half made by a run ended by force has no command to tell).
        // Key names ignore case.
        for (const std::string& other : {kRoot, kRoot + "\\Other"}) {
            const std::string attempt = "DeleteKeyLM " + other;
            if (entry.size() == attempt.size() && StartsWithNoCase(entry, attempt)) std::abort();
        }
        if (entry.rfind("DeleteFile ", 0) != 0) continue;
        std::string path = entry.substr(11);
        bool own =
            StartsWithNoCase(path, kDir) && path.find('\\', kDir.size()) == std::string::npos;
        if (!own && !IsLinkInAShortcutFolder(path, data[0] & 1)) std::abort();
    }
    return 0;
}

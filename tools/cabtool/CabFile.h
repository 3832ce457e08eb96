// The package builder's access to package files on disk: plain stdio with 64-bit positions, the
// loader's checks with messages that name the fault, and the loader's language choice.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "package/PackageFormat.h"

namespace cabtool {

// Exit codes of the tool.
constexpr int kExitOk = 0;
constexpr int kExitBad = 1;  // a damaged package, a missing input or a failed write
constexpr int kExitUsage = 2;

// Owns a FILE*; closes it on destruction.
class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { Close(); }
    bool Open(const std::string& path, const char* mode);
    bool Close();  // false when the close (and so a buffered write) failed
    bool Seek(uint64_t pos);
    bool Length(uint64_t& len);
    size_t Read(void* p, size_t n) { return m_file ? std::fread(p, 1, n, m_file) : 0; }
    bool Write(const void* p, size_t n) { return m_file && std::fwrite(p, 1, n, m_file) == n; }
    bool IsOpen() const { return m_file != nullptr; }

private:
    std::FILE* m_file = nullptr;
};

// A package opened for inspection: its length, header and the entries that lie inside the file.
struct Package {
    std::string path;
    uint64_t length = 0;
    bool headerRead = false;
    ql::PackageHeader header;
    std::vector<ql::LanguageEntry> entries;  // at most languageCount, only whole ones in the file
};

// Reads what can be read; problems are left for Check to report.
bool ReadPackage(const std::string& path, Package& pkg, std::string& error);

// Every check the loader makes, for every entry a system could choose. Each fault is one line
// naming it; an empty list means the loader accepts the package on any system.
std::vector<std::string> Check(const Package& pkg);

// The entry the loader would choose on a system with this locale id and ANSI code page.
ql::ChooseStatus Choose(const Package& pkg, uint32_t lcid, uint32_t acp, ql::LanguageChoice& out);
const char* PassName(ql::LanguagePass pass);

// Name of payload n (1 to 7) for messages and extraction.
const char* PayloadName(int n);

// Copies size bytes at offset of in to path, unscrambled with k, in fixed-size chunks.
bool ExtractPayload(File& in, ql::PayloadRef ref, uint8_t k, const std::string& path,
                    std::string& error);

}  // namespace cabtool

// The setup package loader.
#include "package/PackageLoader.h"

#include <cstring>
#include <memory>
#include <new>

#include "base/MbText.h"
#include "install/InstallNames.h"
#include "package/FolderName.h"
#include "package/PackageFormat.h"
#include "package/SetupIni.h"
#include "platform/System.h"
#include "record/Record.h"
#include "resource.h"

namespace ql {

namespace {

constexpr char kProgramFilesFallback[] = "C:\\Program Files";

// Length, header and table-size check of a freshly opened package; false is a package error.
bool ReadHeader(ReadableFile& file, uint64_t& length, PackageHeader& header) {
    if (!file.Length(length) || length < kPackageHeaderSize) return false;
    uint8_t bytes[kPackageHeaderSize];
    uint32_t got = 0;
    if (!file.Read(bytes, kPackageHeaderSize, got) || got != kPackageHeaderSize) return false;
    ParseHeader(bytes, header);
    return TableFits(length, header.languageCount);
}

// The language table as the chooser reads it: straight from the open file, and on a restart
// from a new handle whose header is checked again.
class FileTableSource {
public:
    FileTableSource(System& sys, const char* path, std::unique_ptr<ReadableFile>& file,
                    uint64_t& length, PackageHeader& header)
        : m_sys(sys), m_path(path), m_file(file), m_length(length), m_header(header) {}

    int32_t Count() const { return m_header.languageCount; }

    bool Next(LanguageEntry& e) {
        uint8_t bytes[kLanguageEntrySize];
        uint32_t got = 0;
        if (!m_file->Read(bytes, kLanguageEntrySize, got) || got != kLanguageEntrySize)
            return false;
        ParseEntry(bytes, e);
        return true;
    }

    ChooseStatus Restart() {
        m_file.reset();  // close before opening again: the package is opened without sharing
        if (!m_sys.OpenForRead(m_path, m_file)) return ChooseStatus::CannotOpen;
        return ReadHeader(*m_file, m_length, m_header) ? ChooseStatus::Ok
                                                       : ChooseStatus::PackageError;
    }

private:
    System& m_sys;
    const char* m_path;
    std::unique_ptr<ReadableFile>& m_file;
    uint64_t& m_length;
    PackageHeader& m_header;
};

// Loads one payload: inside the file, not empty, one allocation, one read, then unscrambled.
bool LoadPayload(ReadableFile& file, uint64_t length, PayloadRef ref, uint8_t k,
                 PackagePayload& payload) {
    if (!PayloadInside(length, ref) || ref.size == 0) return false;
    payload.Release();
    // The size comes from the package: one that the memory cannot hold is a damaged package.
    uint8_t* data = new (std::nothrow) uint8_t[ref.size];
    if (!data) return false;
    payload.pData = data;
    uint32_t got = 0;
    if (!file.Seek(ref.offset) || !file.Read(data, ref.size, got) || got != ref.size) {
        payload.Release();  // a half-read buffer is no payload
        return false;
    }
    payload.nSize = ref.size;
    Unscramble(data, ref.size, k);
    return true;
}

// FOLDERNAME and the software name of the in-memory Setup.ini, read through a temporary file
// that is always deleted. Any problem leaves the name empty and the software name "Quillet".
void ReadPackageNames(System& sys, const PackagePayload& setupIni, char (&name)[kMaxPath],
                      SoftNames& names) {
    name[0] = '\0';
    CopyStr(names.softwareName, sizeof names.softwareName, kDefaultSoftName);
    Path tempFile;
    if (!MakeTempFile(sys, tempFile)) return;
    bool written = false;
    std::unique_ptr<WritableFile> out;
    if (sys.CreateAlways(tempFile.c_str(), out)) {
        uint32_t done = 0;
        written = out->Write(setupIni.pData, setupIni.nSize, done) && done == setupIni.nSize;
        written = out->Close() && written;
    }
    if (written) {
        sys.ReadProfileString(kOtherSection, kFolderNameKey, "", name, sizeof name,
                              tempFile.c_str());
        ReadSoftNames(sys, tempFile.c_str(), names);
    }
    sys.DeleteFile(tempFile.c_str());
}

}  // namespace

void ProgramFilesFolder(System& sys, bool win98se, char (&out)[kMaxPath]) {
    out[0] = '\0';
    if (!win98se && sys.GetSpecialFolderPath(kCsidlProgramFiles, out, sizeof out) && out[0]) return;
    CopyStr(out, sizeof out, kProgramFilesFallback);
}

bool MakePackagePath(CodePage& cp, const char* exePath, char* out, size_t cap) {
    // Position after the last folder separator, then the last dot of the file name part.
    const char* separator = FindLastOf(cp, exePath, "\\/:");
    const char* name = separator ? separator + 1 : exePath;
    const char* dot = FindLastOf(cp, name, ".");
    size_t end = dot ? static_cast<size_t>(dot - exePath) : std::strlen(exePath);
    if (end >= cap) return false;
    std::memcpy(out, exePath, end);
    out[end] = '\0';
    return AppendStr(out, cap, ".cab");
}

bool LoadSetupPackage(System& sys, bool win98se, PackagePayload (&payloads)[kPayloadCount],
                      Str& installFolder) {
    WaitCursor wait(sys);
    const uint32_t languageId = sys.GetSystemDefaultLCID() & 0x3FF;
    const uint32_t codePage = sys.GetACP();

    char exePath[kMaxPath];
    char path[kMaxPath];
    if (!sys.GetModuleFileName(exePath, sizeof exePath) ||
        !MakePackagePath(sys, exePath, path, sizeof path)) {
        sys.MessageBoxById(IDS_NO_CAB, kMbIconHand);
        return false;
    }

    std::unique_ptr<ReadableFile> file;
    if (!sys.OpenForRead(path, file)) {
        sys.MessageBoxById(IDS_NO_CAB, kMbIconHand);
        return false;
    }
    uint64_t length = 0;
    PackageHeader header;
    if (!ReadHeader(*file, length, header)) {
        sys.MessageBoxById(IDS_BAD_CAB, kMbIconHand);
        return false;
    }

    FileTableSource table(sys, path, file, length, header);
    LanguageChoice choice;
    switch (ChooseLanguageEntry(table, languageId, codePage, choice)) {
    case ChooseStatus::Ok: break;
    case ChooseStatus::CannotOpen: sys.MessageBoxById(IDS_NO_CAB, kMbIconHand); return false;
    case ChooseStatus::PackageError: sys.MessageBoxById(IDS_BAD_CAB, kMbIconHand); return false;
    }

    // The header may have been read anew on the reopen; K comes from the one in hand.
    const uint8_t k = ScrambleByte(header.scrambleWord);
    for (int n = 1; n <= kPayloadCount; ++n) {
        if (!LoadPayload(*file, length, PayloadOf(header, choice.entry, n), k, payloads[n - 1])) {
            sys.MessageBoxById(IDS_BAD_CAB, kMbIconHand);
            return false;
        }
    }
    file.reset();

    char name[kMaxPath];
    SoftNames names;
    ReadPackageNames(sys, payloads[kFileSetupIni], name, names);

    // An installation of the same software on this machine is upgraded where it is, rather than
    // left beside a second copy.
    char programFiles[kMaxPath];
    ProgramFilesFolder(sys, win98se, programFiles);
    char folder[kMaxPath];
    Path installed;
    if (FindOwnInstallation(sys, names.softwareName, installed)) {
        CopyStr(folder, sizeof folder, installed.c_str());
    } else if (!ComposeDefaultFolder(sys, programFiles, name, folder, sizeof folder)) {
        folder[0] = '\0';
    }
    if (!folder[0] || !installFolder.Assign(folder)) {
        sys.MessageBoxById(IDS_BAD_CAB, kMbIconHand);
        return false;
    }
    return true;
}

}  // namespace ql

// Reading and checking package files for the package builder.
#include "CabFile.h"

#include <cinttypes>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "package/Payload.h"

namespace cabtool {

// Any file already open is closed first, so the same File can be opened again.
bool File::Open(const std::string& path, const char* mode) {
    Close();
    m_file = std::fopen(path.c_str(), mode);
#ifndef _WIN32
    // A folder opens for reading here, as it does not on Windows, and then seems a file of 0 or
    // 2^63 - 1 bytes that cannot be read: a package "shorter than the header", an input "beyond
    // 4 GiB". Refused as Windows refuses it, the message says what is wrong.
    struct stat st;
    if (m_file && fstat(fileno(m_file), &st) == 0 && S_ISDIR(st.st_mode)) Close();
#endif
    return m_file != nullptr;
}

bool File::Close() {
    if (!m_file) return true;
    // What the buffer still holds is written here, and on a full disk fails here; Wine's msvcrt
    // fclose does not report that failure, so the flush and the error flag are asked first.
    bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
    // fclose runs even when the flush failed, so the handle is always released and m_file cleared.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    return ok;
}

bool File::Seek(uint64_t pos) {
    // Positions above INT64_MAX are refused because both seek functions take a signed offset.
    if (!m_file || pos > static_cast<uint64_t>(INT64_MAX)) return false;
#ifdef _WIN32
    return _fseeki64(m_file, static_cast<int64_t>(pos), SEEK_SET) == 0;
#else
    return fseeko(m_file, static_cast<off_t>(pos), SEEK_SET) == 0;
#endif
}

// Measures by seeking to the end and reading the position, then seeks back to 0, so callers can
// read from the start right away. It fails if any of the three steps fails.
bool File::Length(uint64_t& len) {
    if (!m_file) return false;
#ifdef _WIN32
    if (_fseeki64(m_file, 0, SEEK_END) != 0) return false;
    int64_t end = _ftelli64(m_file);
#else
    if (fseeko(m_file, 0, SEEK_END) != 0) return false;
    int64_t end = ftello(m_file);
#endif
    if (end < 0) return false;
    len = static_cast<uint64_t>(end);
    return Seek(0);
}

const char* PayloadName(int n) {
    // Payloads 1 to kInstalledPayloads take their installed file names, and n equal to
    // kPayloadCount is the licence text. Any other n gives "?".
    if (n >= 1 && n <= ql::kInstalledPayloads) return ql::kInstalledFiles[n - 1];
    return n == ql::kPayloadCount ? "licence text" : "?";
}

const char* PassName(ql::LanguagePass pass) {
    switch (pass) {
    case ql::LanguagePass::First: return "first pass (language id or code page of the system)";
    case ql::LanguagePass::Fallback: return "fallback pass (English or code page 1200)";
    case ql::LanguagePass::Last: return "last entry (nothing matched)";
    case ql::LanguagePass::None: return "none (no entry in the table)";
    }
    return "?";
}

// Fails only when the file cannot be opened or measured. A short header still returns true with
// headerRead false, and Check reports it.
bool ReadPackage(const std::string& path, Package& pkg, std::string& error) {
    pkg = Package();
    pkg.path = path;
    File f;
    if (!f.Open(path, "rb")) {
        error = path + ": cannot open";
        return false;
    }
    if (!f.Length(pkg.length)) {
        error = path + ": cannot get the file length";
        return false;
    }
    uint8_t hb[ql::kPackageHeaderSize];
    if (f.Read(hb, sizeof hb) != sizeof hb) return true;  // Check reports the short header
    ql::ParseHeader(hb, pkg.header);
    pkg.headerRead = true;
    // A count of zero or less reads no entries. The first entry cut off by the file end stops the
    // loop, so entries holds only whole ones.
    for (int32_t i = 0; i < pkg.header.languageCount; ++i) {
        uint8_t eb[ql::kLanguageEntrySize];
        if (f.Read(eb, sizeof eb) != sizeof eb) break;
        ql::LanguageEntry e;
        ql::ParseEntry(eb, e);
        pkg.entries.push_back(e);
    }
    return true;
}

static std::string Describe(int n, ql::PayloadRef ref) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "payload %d (%s) at offset %" PRIu32 ", %" PRIu32 " bytes", n,
                  PayloadName(n), ref.offset, ref.size);
    return buf;
}

// A payload that reaches past the file end is reported as such; an empty one is reported only when
// it lies inside. The end is summed in 64 bits, so offset 4294967000 with size 1000 gives
// 4294968000 rather than wrapping.
static void CheckPayload(const Package& pkg, int n, ql::PayloadRef ref, const std::string& where,
                         std::vector<std::string>& faults) {
    if (!ql::PayloadInside(pkg.length, ref)) {
        char buf[80];
        std::snprintf(buf, sizeof buf, " ends at %" PRIu64 ", beyond the file end %" PRIu64,
                      static_cast<uint64_t>(ref.offset) + ref.size, pkg.length);
        faults.push_back(where + Describe(n, ref) + buf);
    } else if (ref.size == 0) {
        faults.push_back(where + Describe(n, ref) + " is empty");
    }
}

std::vector<std::string> Check(const Package& pkg) {
    std::vector<std::string> faults;
    char buf[200];
    // Without a whole header, this one fault is returned alone and nothing else is checked.
    if (pkg.length < ql::kPackageHeaderSize || !pkg.headerRead) {
        std::snprintf(buf, sizeof buf,
                      "file of %" PRIu64 " bytes is shorter than the %" PRIu32 "-byte header",
                      pkg.length, ql::kPackageHeaderSize);
        faults.push_back(buf);
        return faults;
    }
    const int32_t count = pkg.header.languageCount;
    // A table that runs past the file end also ends the checks, with this one fault.
    if (!ql::TableFits(pkg.length, count)) {
        std::snprintf(buf, sizeof buf,
                      "language table of %" PRId32 " entries ends at %" PRIu64
                      ", beyond the file end %" PRIu64,
                      count, ql::TableEnd(count), pkg.length);
        faults.push_back(buf);
        return faults;
    }
    for (int n = 1; n <= ql::kCommonPayloadCount; ++n)
        CheckPayload(pkg, n, pkg.header.payloads[n - 1], "", faults);
    // A count of zero or less is a fault, but the common payloads above have already been checked
    // and reported.
    if (count <= 0) {
        std::snprintf(buf, sizeof buf, "language count is %" PRId32 ": no language payloads",
                      count);
        faults.push_back(buf);
    }
    // Only entries read whole are checked, numbered from 0. Payload numbers 6 and 7 stand for the
    // library and the licence.
    for (size_t i = 0; i < pkg.entries.size(); ++i) {
        const ql::LanguageEntry& e = pkg.entries[i];
        std::snprintf(buf, sizeof buf, "entry %zu (%s %" PRIu32 "): ", i,
                      e.selector ? "language id" : "code page", e.matchValue);
        CheckPayload(pkg, 6, e.library, buf, faults);
        CheckPayload(pkg, 7, e.licence, buf, faults);
    }
    return faults;
}

namespace {
// The in-memory table, read in order as the loader reads the file.
struct TableSource {
    const Package& pkg;
    size_t next = 0;
    int32_t Count() const { return pkg.header.languageCount; }
    bool Next(ql::LanguageEntry& e) {
        if (next >= pkg.entries.size()) return false;
        e = pkg.entries[next++];
        return true;
    }
    ql::ChooseStatus Restart() {
        next = 0;
        return ql::ChooseStatus::Ok;
    }
};
}  // namespace

// Refuses the same two cases that end Check early. lcid & 0x3FF keeps the low ten bits, the
// primary language of a Windows language id.
ql::ChooseStatus Choose(const Package& pkg, uint32_t lcid, uint32_t acp, ql::LanguageChoice& out) {
    if (!pkg.headerRead || !ql::TableFits(pkg.length, pkg.header.languageCount))
        return ql::ChooseStatus::PackageError;
    TableSource src{pkg};
    return ql::ChooseLanguageEntry(src, lcid & 0x3FF, acp, out);
}

// Seeks to ref.offset and copies ref.size bytes in 64 KiB chunks, unscrambling each before
// writing. 100000 bytes go as 65536 then 34464, and a size of 0 gives an empty file.
bool ExtractPayload(File& in, ql::PayloadRef ref, uint8_t k, const std::string& path,
                    std::string& error) {
    File out;
    if (!out.Open(path, "wb")) {
        error = path + ": cannot create";
        return false;
    }
    // A file cut short is worse than none: whoever takes it later cannot tell.
    auto fail = [&](const std::string& why) {
        out.Close();
        std::remove(path.c_str());
        error = why;
        return false;
    };
    if (!in.Seek(ref.offset)) return fail("cannot seek to offset " + std::to_string(ref.offset));
    std::vector<uint8_t> chunk(64 * 1024);
    uint32_t left = ref.size;
    while (left > 0) {
        size_t n = left < chunk.size() ? left : chunk.size();
        if (in.Read(chunk.data(), n) != n)
            return fail("short read of the package while extracting " + path);
        ql::Unscramble(chunk.data(), n, k);
        if (!out.Write(chunk.data(), n)) return fail(path + ": write failed");
        left -= static_cast<uint32_t>(n);
    }
    if (!out.Close()) return fail(path + ": write failed");
    return true;
}

}  // namespace cabtool

// Profile text engine under arbitrary text and names: it never reads or writes out of bounds,
// a written key reads back as written, and every other key reads as before.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "package/IniWriter.h"
#include "package/Ini.h"

namespace {

std::string Get(const std::string& text, const char* section, const char* key) {
    char buf[64];
    ql::IniGetString(text.data(), text.size(), section, key, "\x01", buf, sizeof buf);
    return buf;
}

// Splits the input into text and four short names taken from its first bytes.
struct Input {
    std::string names[4];
    std::string value;
    std::string text;
};

Input Split(const uint8_t* data, size_t size) {
    Input in;
    size_t pos = 0;
    for (std::string* part : {&in.names[0], &in.names[1], &in.names[2], &in.names[3], &in.value}) {
        size_t n = pos < size ? data[pos++] % 8 : 0;
        for (size_t i = 0; i < n && pos < size; ++i) {
            char c = static_cast<char>(data[pos++]);
            if (c) part->push_back(c);
        }
    }
    in.text.assign(reinterpret_cast<const char*>(data) + pos, size - pos);
    return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in = Split(data, size);
    const char* s = in.names[0].c_str();
    const char* k = in.names[1].c_str();
    const char* s2 = in.names[2].c_str();
    const char* k2 = in.names[3].c_str();
    std::string before = Get(in.text, s2, k2);

    ql::Str out;
    if (!ql::IniSetString(in.text.data(), in.text.size(), s, k, in.value.c_str(), out)) return 0;
    std::string after(out.c_str(), out.size());

    // What reads back is the value up to a line break, without surrounding blanks (tab,
    // vertical tab, form feed and ^Z count as blanks) and one pair of enclosing quotes, cut to
    // the buffer; a quoted value that fills the buffer exactly loses its last character, as the
    // platform's does.
    static const char kBlanks[] = " \t\v\f\x1a";
    std::string v = in.value.substr(0, in.value.find_first_of("\r\n"));
    size_t b = v.find_first_not_of(kBlanks), e = v.find_last_not_of(kBlanks);
    v = b == std::string::npos ? "" : v.substr(b, e - b + 1);
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) {
        v = v.substr(1, v.size() - 2);
        if (v.size() == 63) v.pop_back();
    }
    v = v.substr(0, 63);
    if (Get(after, s, k) != v) std::abort();

    auto same = [](const std::string& a, const std::string& c) {
        auto trim = [](std::string x) {
            size_t p = x.find_first_not_of(" \t\r\v\f\x1a"),
                   q = x.find_last_not_of(" \t\r\v\f\x1a");
            x = p == std::string::npos ? "" : x.substr(p, q - p + 1);
            for (char& ch : x) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return x;
        };
        return trim(a) == trim(c);
    };
    if (!(same(s, s2) && same(k, k2)) && Get(after, s2, k2) != before) std::abort();
    return 0;
}

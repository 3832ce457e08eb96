// Run mode and uninstall folder from the single command-line argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeSystem.h"
#include "wizard/CommandLine.h"

namespace ql {
namespace {

struct Parsed {
    bool accepted;
    std::string dir;
    int relaunch;
    Switches sw;
};

Parsed Parse(std::vector<const char*> args, uint32_t acp = 1252) {
    FakeSystem sys;
    sys.SetLocale(acp == 932 ? 0x0411 : 0x0409, acp);
    args.insert(args.begin(), "Install.exe");
    char dir[kMaxPath];
    std::memset(dir, 'x', sizeof dir);  // must come back terminated in every case
    int relaunch = 7;
    Switches sw;
    std::memset(&sw, 1, sizeof sw);  // must be reset
    bool ok = ParseCommandLine(sys, static_cast<int>(args.size()), args.data(), dir, relaunch, &sw);
    return {ok, dir, relaunch, sw};
}

// Switches, in any letter case and order, stand beside the flags, which keep their exact form;
// their values come as the C runtime leaves them; anything else starting with '/' or '-' is a
// bad line. sw lists q(uiet), h(elp) and b(ad); shortcuts is not read on a bad line.
TEST(CommandLine, OnlyOneArgumentOfTwoOrMoreCharactersSelectsAModeBesideTheSwitches) {
    const std::string longDir = "/DIR=C:\\" + std::string(260, 'd');
    struct Case {
        std::vector<const char*> args;
        std::string dir;
        int relaunch;
        std::string sw = "";
        int shortcuts = 0;
        std::string installDir = "", log = "";
    } cases[] = {
        {{}, "", 0},
        {{"-z"}, "", 1},
        {{"/z"}, "", 1},
        {{"-Z"}, "", 0, "b"},
        {{"-z2"}, "", 0, "b"},
        {{"-z", "x"}, "", 0},
        {{"-uC:\\A", "-z"}, "", 0},
        {{"-"}, "", 0, "b"},
        {{"-U C:\\A"}, "", 0, "b"},
        {{"-u"}, "", 0},  // no folder: install mode
        {{"-uC:\\Apps\\Quillet"}, "C:\\Apps\\Quillet\\", 0},
        {{"/uC:\\Apps\\Quillet\\"}, "C:\\Apps\\Quillet\\", 0},
        // The relaunch's quoted folder after the C runtime turned \" into a quote.
        {{"-uC:\\Program Files\\Quillet\""}, "C:\\Program Files\\Quillet\\", 0},
        {{"-u\"C:\\Program Files\\Quillet\""}, "C:\\Program Files\\Quillet\\", 0},
        {{"-u\""}, "", 0},
        {{"-z", "/QUIET"}, "", 1, "q"},
        {{"/S", "-uC:\\A"}, "C:\\A\\", 0, "q"},
        {{"/VerySilent", "/Shortcuts=desktop,STARTUP", "/DIR=C:\\X"}, "", 0, "q", 5, "C:\\X"},
        {{"-shortcuts=none", "/DIR=\"C:\\X\""}, "", 0, "", 0, "C:\\X"},
        {{"/DIR=C:\\X\\\"", "/LOG=C:\\a b.log"}, "", 0, "", 0, "C:\\X\\", "C:\\a b.log"},
        {{"/?"}, "", 0, "h"},
        {{"-HELP", "-z"}, "", 1, "h"},
        {{"/DIR="}, "", 0, "b"},
        {{"/LOG=\"\""}, "", 0, "b"},
        {{"/SHORTCUTS=programs,menu"}, "", 0, "b"},
        {{"/SHORTCUTS="}, "", 0, "b"},
        {{longDir.c_str()}, "", 0, "b"},
        {{"/x", "-z"}, "", 1, "b"},
        {{"/quiet", "-z", "x"}, "", 0, "q"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_TRUE(p.accepted) << what;
        EXPECT_EQ(p.dir, c.dir) << what;
        EXPECT_EQ(p.relaunch, c.relaunch) << what;
        EXPECT_EQ(
            std::string(p.sw.quiet ? "q" : "") + (p.sw.help ? "h" : "") + (p.sw.bad ? "b" : ""),
            c.sw)
            << what;
        if (!p.sw.bad) EXPECT_EQ(p.sw.shortcuts, c.shortcuts) << what;
        EXPECT_EQ(std::string(p.sw.dir), c.installDir) << what;
        EXPECT_EQ(std::string(p.sw.log), c.log) << what;
    }
}

TEST(CommandLine, TrailByteThatLooksLikeAQuoteIsNoQuote) {
    // 0x81 0x22 is one character in the fake's code page 932, a lead byte and a quote in 1252.
    EXPECT_EQ(Parse({"-uC:\\ab\x81\""}, 932).dir, "C:\\ab\x81\"\\");
    EXPECT_EQ(Parse({"-uC:\\ab\x81\""}, 1252).dir, "C:\\ab\x81\\");
    FakeSystem sys;
    sys.SetLocale(0x0411, 932);
    char one[] = "\"";
    StripTrailingQuote(sys, one);
    EXPECT_STREQ(one, "");
    char lead[] = "a\x81";  // a lead byte before the NUL is a character of its own
    StripTrailingQuote(sys, lead);
    EXPECT_STREQ(lead, "a\x81");
}

TEST(CommandLine, FolderTooLongForTheBufferIsRefusedNotCut) {
    const std::string f258(258, 'a');
    Parsed fits = Parse({("-u" + f258).c_str()});
    EXPECT_TRUE(fits.accepted);
    EXPECT_EQ(fits.dir, f258 + "\\");
    Parsed quoted = Parse({("-u\"" + f258 + "\"").c_str()});  // the quotes go before the count
    EXPECT_EQ(quoted.dir, f258 + "\\");
    Parsed withSlash = Parse({("-u" + f258 + "\\").c_str()});
    EXPECT_EQ(withSlash.dir, f258 + "\\");

    for (const std::string& arg : {"-u" + f258 + "a", "-u" + std::string(1000, 'b') + "\\"}) {
        Parsed p = Parse({arg.c_str()});
        EXPECT_FALSE(p.accepted);
        EXPECT_EQ(p.dir, "");
        EXPECT_EQ(p.relaunch, 0);
    }
}

}  // namespace
}  // namespace ql

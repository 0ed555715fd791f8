// What a command line may not hold: a switch that /D= swallowed, and a destination that is not an
// absolute folder Windows can create. A silent run refuses both before it writes anything; an
// interactive run refuses only a swallowed /LOG=.
#include <gtest/gtest.h>

#include <string>

#include "product/SetupSwitches.h"

namespace {

struct TRefusalCase {
    const char* Line;
    bool Silent;  // what the run turns out to be
    bool Refused; // whether Refusal is set
};

TEST(SetupSwitchRefusal, SwallowedSwitchesAndUnusableDestinationsAreRefused) {
    const TRefusalCase cases[] = {
        // A switch after /D= became part of the folder's name.
        {"setup.exe /S /D=C:\\x /LOG=C:\\log.txt", true, true},
        {"setup.exe /S /D=C:\\x /components=1", true, true},
        {"setup.exe /S /D=C:\\x  /LAUNCH", true, true},
        {"setup.exe /S /D=C:\\x /D=C:\\y", true, true},
        // A swallowed /S still makes the run silent: it refuses instead of opening the wizard.
        {"setup.exe /D=C:\\x /S", true, true},
        {"setup.exe /D=C:\\x /s /LOG=C:\\l.log", true, true},
        // Without /S, /D= is ignored, but a log that would silently never be written is not.
        {"setup.exe /D=C:\\x /LOG=C:\\l.log", false, true},
        {"setup.exe /D=C:\\x /LAUNCH", false, false},
        // Names that only look like switches are part of the folder.
        {"setup.exe /S /D=C:\\a /Sounds b", true, false},
        {"setup.exe /S /D=C:\\a/S", true, false},
        // Destinations.
        {"setup.exe /S /D=Apps", true, true},
        {"setup.exe /S /D=Apps\\Sarvello", true, true},
        {"setup.exe /S /D=C:Apps", true, true},
        {"setup.exe /S /D=\\Apps", true, true},
        {"setup.exe /S /D=C:\\x\\..", true, true},
        {"setup.exe /S /D=C:\\x\\..\\y", true, true},
        {"setup.exe /S /D=C:\\x\\.\\y", true, true},
        {"setup.exe /S /D=C:/x/../y", true, true},
        {"setup.exe /S /D=C:\\x\\...", true, true},
        {"setup.exe /S /D=C:\\a<b", true, true},
        {"setup.exe /S /D=C:\\a>b", true, true},
        {"setup.exe /S /D=C:\\a|b", true, true},
        {"setup.exe /S /D=C:\\a?b", true, true},
        {"setup.exe /S /D=C:\\a*", true, true},
        {"setup.exe /S /D=C:\\a\tb", true, true},
        {"setup.exe /S /D=C:\\a:b", true, true},
        {"setup.exe /S /D=\\\\server\\share:x", true, true},
        {"setup.exe -dApps /S", true, true},
        {"setup.exe -dC:\\x\\.. /S", true, true},
        {"setup.exe -d /S", true, true},
        // Taken.
        {"setup.exe /S /D=C:\\My Programs\\Sarvello", true, false},
        {"setup.exe /S /D=C:\\", true, false},
        {"setup.exe /S /D=c:/Apps/Sarvello", true, false},
        {"setup.exe /S /D=\\\\server\\share\\Sarvello", true, false},
        {"setup.exe /S /D=C:\\x\\..y\\a.b", true, false},
        {"setup.exe -dC:\\Apps /S", true, false},
        // /D= wins over -d, so only its folder counts.
        {"setup.exe -dApps /S /D=C:\\Apps", true, false},
        // An interactive run takes its folder on its page.
        {"setup.exe /D=Apps", false, false},
        {"setup.exe -dApps", false, false},
    };
    for (const TRefusalCase& c : cases) {
        const TSetupSwitches s = ParseSetupSwitches(c.Line);
        EXPECT_EQ(c.Silent, s.Silent) << c.Line;
        EXPECT_EQ(c.Refused, !s.Refusal.empty()) << c.Line << ": " << s.Refusal;
    }
}

TEST(SetupSwitchRefusal, TheReasonNamesTheSwallowedSwitchOrTheFolder) {
    EXPECT_EQ("/D= must come last: it took the switch /S into the folder's name",
              ParseSetupSwitches("setup.exe /D=C:\\x /S").Refusal);
    EXPECT_EQ("/D=: the destination \"C:\\x\\..\" holds a \".\" or \"..\" part",
              ParseSetupSwitches("setup.exe /S /D=C:\\x\\..").Refusal);
    EXPECT_EQ("-d: the destination \"Apps\" is not absolute (C:\\... or \\\\server\\share\\...)",
              ParseSetupSwitches("setup.exe -dApps /S").Refusal);
}

TEST(SetupSwitchRefusal, HelpTextTellsTheRefusalsAndEveryExitCode) {
    const std::string help = SetupSwitchesHelp;
    for (const char* part : {"absolute", "without\r\t. or .. parts", "Without /S\r\tit is ignored",
                             "/COMPONENTS= alone\r\tinstalls only the word processor",
                             "refuses a silent installation", "with /S: nothing is shown",
                             "10\tunknown or malformed switch, unusable folder or log",
                             "17\tinstalled, but part of the integration failed"})
        EXPECT_NE(std::string::npos, help.find(part)) << part;
    for (int code : {0, 10, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_STRNE("unknown", SilentExitCodeText(code)) << code;
}

} // namespace

// The switches of an unattended installation: what each reads as, what a silent run refuses, what
// an interactive run ignores, and the choices a silent run ends up with.
#include <gtest/gtest.h>

#include <string>

#include "product/SetupSwitches.h"

namespace {

// 1, 3 and 5 plus bit 0 give 1+2+8+32 = 0x2B. /ASSOC= reads its letters in any case, so "dA" comes
// back as "AD". The quoted /LOG= keeps its blanks.
TEST(SetupSwitches, EachSwitchReadsAsItsValueInAnyCaseAndOrder) {
    const TSetupSwitches s = ParseSetupSwitches(
        "\"C:\\dl\\setup.exe\" /components=1,3,5 /s /AllUsers /assoc=dA /Launch "
        "\"/LOG=C:\\my logs\\setup.log\"");
    EXPECT_TRUE(s.Silent);
    EXPECT_FALSE(s.Help);
    ASSERT_TRUE(s.Components);
    EXPECT_EQ(0x2B, *s.Components) << "1, 3, 5 and the main program";
    ASSERT_TRUE(s.InstallToAll);
    EXPECT_TRUE(*s.InstallToAll);
    ASSERT_TRUE(s.Extensions);
    EXPECT_EQ("AD", *s.Extensions) << "kept as the associations page writes them";
    EXPECT_TRUE(s.Launch);
    EXPECT_EQ("C:\\my logs\\setup.log", s.LogPath);
    EXPECT_FALSE(s.DestDir);
    EXPECT_EQ("", s.Refusal);
}

// /D= takes the rest of the line with inner blanks, drops trailing blanks, and strips quotes
// around the whole argument or around the value.
TEST(SetupSwitches, DestinationTakesTheRestOfTheLineBlanksAndAll) {
    struct Case {
        const char* Line;
        const char* Dest;
        bool Silent;
    };
    const Case cases[] = {
        {"setup.exe /S /D=C:\\My Programs\\Sarvello", "C:\\My Programs\\Sarvello", true},
        {"setup.exe /S /d=D:\\Apps  ", "D:\\Apps", true},
        {"setup.exe /S \"/D=C:\\a b\"", "C:\\a b", true},
        {"setup.exe /S /D=\"C:\\a b\"", "C:\\a b", true},
        {"\"C:\\x y\\setup.exe\" /S /D=C:\\Apps", "C:\\Apps", true},
    };
    for (const Case& c : cases) {
        const TSetupSwitches s = ParseSetupSwitches(c.Line);
        ASSERT_TRUE(s.DestDir) << c.Line;
        EXPECT_EQ(c.Dest, *s.DestDir) << c.Line;
        EXPECT_EQ(c.Silent, s.Silent) << c.Line;
        EXPECT_EQ("", s.Refusal) << c.Line;
    }
}

// Refused values include component 6, past rows 0 to 5; empty list entries; non-numbers; a number
// too large; letter E; commas in /ASSOC=; both scopes at once; empty /LOG= or /D=; and names that
// only start with a known switch.
TEST(SetupSwitches, SilentRunRefusesWhatItDoesNotKnowOrCannotRead) {
    const char* lines[] = {
        "setup.exe /S /X",
        "setup.exe /S extra",
        "setup.exe /S /COMPONENTS=6",
        "setup.exe /S /COMPONENTS=1,,2",
        "setup.exe /S /COMPONENTS=1,",
        "setup.exe /S /COMPONENTS=a",
        "setup.exe /S /COMPONENTS=99999999999",
        "setup.exe /S /ASSOC=E",
        "setup.exe /S /ASSOC=A,B",
        "setup.exe /S /ALLUSERS /CURRENTUSER",
        "setup.exe /S /LOG=",
        "setup.exe /S /D=",
        "setup.exe /S /SILENT",
        "setup.exe /S /LAUNCHX",
        "setup.exe /S -D:\\Apps",   // "-d" is lower case only
        "setup.exe /S -dC:\\Apps",  // and only as the first argument
    };
    for (const char* line : lines) {
        const TSetupSwitches s = ParseSetupSwitches(line);
        EXPECT_TRUE(s.Silent) << line;
        EXPECT_NE("", s.Refusal) << line;
    }
}

TEST(SetupSwitches, InteractiveRunIgnoresWhatItDoesNotKnowButHonoursHelpAndLog) {
    const TSetupSwitches s = ParseSetupSwitches("setup.exe /X /COMPONENTS=9 junk /LOG=C:\\s.log /?");
    EXPECT_FALSE(s.Silent);
    EXPECT_EQ("", s.Refusal);
    EXPECT_TRUE(s.Help);
    EXPECT_EQ("C:\\s.log", s.LogPath);
}

// The "-d" argument is skipped here, not refused; DestDir stays empty and /CURRENTUSER sets
// InstallToAll to false.
TEST(SetupSwitches, TheFirstDashDArgumentIsNoUnknownSwitch) {
    const TSetupSwitches s = ParseSetupSwitches("setup.exe -dE:\\Apps\\Sarvello /S /CURRENTUSER");
    EXPECT_TRUE(s.Silent);
    EXPECT_EQ("", s.Refusal);
    EXPECT_FALSE(s.DestDir) << "the destination argument is read with the saved choices";
    ASSERT_TRUE(s.InstallToAll);
    EXPECT_FALSE(*s.InstallToAll);
}

// Bit 0 is always set and repeats are harmless: "2" gives 0x05, and "5,1,1" gives 32+2+1 = 0x23.
TEST(SetupSwitches, ComponentListsAlwaysKeepTheMainProgram) {
    struct Case {
        const char* List;
        std::uint8_t Mask;
    };
    const Case cases[] = {{"", 0x01}, {"0", 0x01}, {"2", 0x05}, {"5,1,1", 0x23},
                          {"0,1,2,3,4,5", 0x3F}};
    for (const Case& c : cases) {
        const TSetupSwitches s =
            ParseSetupSwitches(std::string("setup.exe /S /COMPONENTS=") + c.List);
        ASSERT_TRUE(s.Components) << c.List;
        EXPECT_EQ(c.Mask, *s.Components) << c.List;
    }
}

// With /S alone, the saved choices stay, AssocChecked is rebuilt from "CA" (boxes A and C), and
// Launch is cleared. Each given switch then replaces its own choice; an empty /ASSOC= unticks
// every box.
TEST(SetupSwitches, SilentChoicesAreTheSavedOnesOverriddenBySwitches) {
    TWizardChoices saved;
    saved.DestDir = "C:\\Saved";
    saved.CheckStates = CheckStatesFromMask(0x7FFFFFFF & ~0x04u); // hyphenation left out
    saved.InstallToAll = false;
    saved.Extensions = "CA";
    saved.Launch = true;

    TWizardChoices plain = saved;
    ApplySetupSwitches(plain, ParseSetupSwitches("setup.exe /S"));
    EXPECT_EQ("C:\\Saved", plain.DestDir);
    EXPECT_EQ(saved.CheckStates, plain.CheckStates);
    EXPECT_FALSE(plain.InstallToAll);
    EXPECT_EQ("CA", plain.Extensions);
    EXPECT_EQ((std::array<bool, AssocBoxCount>{true, false, true, false}), plain.AssocChecked);
    EXPECT_FALSE(plain.Launch) << "no launch unless asked for";

    TWizardChoices given = saved;
    ApplySetupSwitches(given, ParseSetupSwitches("setup.exe /S /COMPONENTS=2 /ALLUSERS /ASSOC= "
                                                 "/LAUNCH /D=D:\\New Place"));
    EXPECT_EQ("D:\\New Place", given.DestDir);
    EXPECT_EQ((std::array<std::uint8_t, ComponentRowCount>{Grayed, Unchecked, Checked, Unchecked,
                                                           Unchecked, Unchecked}),
              given.CheckStates);
    EXPECT_TRUE(given.InstallToAll);
    EXPECT_EQ("", given.Extensions);
    EXPECT_EQ((std::array<bool, AssocBoxCount>{}), given.AssocChecked);
    EXPECT_TRUE(given.Launch);
}

// Grayed and Checked rows count. The second sum, 0x7FFFF000 + 4096 + 4096 = 0x80001000, wraps to a
// negative int32.
TEST(SetupSwitches, RequiredSpaceCountsEveryRowNotUncheckedAndWrapsAt32Bits) {
    const std::array<std::int32_t, ComponentRowCount> sizes{4096, 8192, 0, 0x7FFFF000, 4096, 12288};
    EXPECT_EQ(4096 + 8192 + 12288,
              RequiredSpace(sizes, {Grayed, Checked, Unchecked, Unchecked, Unchecked, Checked}));
    EXPECT_EQ(static_cast<std::int32_t>(0x7FFFF000u + 4096u + 4096u),
              RequiredSpace(sizes, {Grayed, Unchecked, Unchecked, Checked, Checked, Unchecked}));
}

} // namespace

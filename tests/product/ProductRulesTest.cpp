// The platform-neutral rules of the product: command line, association letters, component
// masks, stamps and the "Update.log" merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "product/Associations.h"
#include "product/CommandLine.h"
#include "product/InstallStamp.h"
#include "product/UpdateLogMerge.h"
#include "product/WizardChoices.h"

#include "UpdateLogReference.h"

namespace {

// Blanks and tabs separate arguments, and quotes group blanks even mid-argument. A backslash
// before a quote stays a backslash, and "" gives an empty argument. An unterminated quote runs to
// the end, and an empty line gives no arguments.
TEST(CommandLine, SplitsLikeWindowsWithoutBackslashEscapes) {
    struct Case {
        std::string Line;
        std::vector<std::string> Args;
    };
    const Case cases[] = {
        {"setup.exe", {"setup.exe"}},
        {"  setup.exe   -dC:\\A  x ", {"setup.exe", "-dC:\\A", "x"}},
        {"\"C:\\My Setup\\setup.exe\" \"-dC:\\My Programs\\Sarvello\"",
         {"C:\\My Setup\\setup.exe", "-dC:\\My Programs\\Sarvello"}},
        {"s -d\"C:\\a b\"\\c", {"s", "-dC:\\a b\\c"}},
        {"s \"-dC:\\dir\\\" next", {"s", "-dC:\\dir\\", "next"}}, // no \" escape
        {"s\t\"\"", {"s", ""}},
        {"s \"unterminated arg", {"s", "unterminated arg"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Args, SplitCommandLine(c.Line)) << c.Line;
}

// Only the argument right after the program's name counts, and only with lower-case "-d". A bare
// "-d" still counts and names an empty folder, while "-D", a later "-d" or a lone "-" count as
// absent.
TEST(CommandLine, OnlyAFirstLowerCaseDashDArgumentNamesTheDestination) {
    struct Case {
        std::string Line;
        bool Present;
        std::string Dest;
    };
    const Case cases[] = {
        {"setup.exe -dE:\\Apps\\Sarvello", true, "E:\\Apps\\Sarvello"},
        {"setup.exe -DE:\\Apps", false, ""},
        {"setup.exe -d", true, ""},
        {"setup.exe \"-dC:\\My Programs\\Sarvello\"", true, "C:\\My Programs\\Sarvello"},
        {"setup.exe x -dE:\\Apps", false, ""},
        {"setup.exe -", false, ""},
        {"setup.exe", false, ""},
        {"\"-dE:\\NotAnArgument\"", false, ""}, // the program's own name
    };
    for (const Case& c : cases) {
        const auto dest = DestDirArgument(c.Line);
        ASSERT_EQ(c.Present, dest.has_value()) << c.Line;
        if (dest) {
            EXPECT_EQ(c.Dest, *dest) << c.Line;
        }
    }
}

// The folder is over 5000 characters, far past MAX_PATH, and a long argument follows it. The value
// must still come back whole.
TEST(CommandLine, VeryLongArgumentsAreKeptWhole) {
    const std::string folder = "C:\\" + std::string(5000, 'x');
    const auto dest = DestDirArgument("setup.exe \"-d" + folder + "\" " + std::string(3000, 'y'));
    ASSERT_TRUE(dest.has_value());
    EXPECT_EQ(folder, *dest);
}

// Only upper-case A to D tick boxes 0 to 3; anything else is ignored, so "x-D;cbBBA " ticks A, B
// and D. Rebuilt letters and the suffixes (rtf, cod, doc, docx) come in box order.
TEST(Associations, LettersTickBoxesCaseSensitivelyAndAreRebuiltInOrder) {
    struct Case {
        std::string Letters;
        std::array<bool, 4> Boxes;
        std::string Rebuilt;
        std::string Argument;
    };
    const Case cases[] = {
        {"B", {false, true, false, false}, "B", "-assoc mevo_cod"},
        {"b", {false, false, false, false}, "", "-assoc mevo"},
        {"DA", {true, false, false, true}, "AD", "-assoc mevo_rtf_docx"},
        {"", {false, false, false, false}, "", "-assoc mevo"},
        {"x-D;cbBBA ", {true, true, false, true}, "ABD", "-assoc mevo_rtf_cod_docx"},
        {"DCBA", {true, true, true, true}, "ABCD", "-assoc mevo_rtf_cod_doc_docx"},
    };
    for (const Case& c : cases) {
        const auto boxes = AssocChecksFromExtensions(c.Letters);
        EXPECT_EQ(c.Boxes, boxes) << c.Letters;
        EXPECT_EQ(c.Rebuilt, ExtensionsFromAssocChecks(boxes)) << c.Letters;
        EXPECT_EQ("\"C:\\Program Files\\Sarvello\\mrv.exe\" " + c.Argument,
                  AssociationCommandLine("C:\\Program Files\\Sarvello", boxes))
            << c.Letters;
    }
}

// A trailing backslash or slash is dropped before "\mrv.exe" is added, so one backslash always
// precedes the name.
TEST(Associations, ProgramPathIsQuotedWithOneBackslash) {
    EXPECT_EQ("\"C:\\P Q\\mrv.exe\"", LaunchCommandLine("C:\\P Q"));
    EXPECT_EQ("\"C:\\P Q\\mrv.exe\"", LaunchCommandLine("C:\\P Q\\"));
    EXPECT_EQ("\"E:\\x\\mrv.exe\"", LaunchCommandLine("E:\\x/"));
}

// Row i follows bit i, and row 0 is always Grayed. A Grayed row still counts as selected, so an
// empty mask selects 0x01.
TEST(ComponentMask, RowsFollowTheMaskAndTheMaskKeepsItsHighBits) {
    const auto first = CheckStatesFromMask(DefaultCompsMask);
    EXPECT_EQ((std::array<std::uint8_t, 6>{Grayed, Checked, Checked, Checked, Checked, Checked}),
              first);
    EXPECT_EQ(0x3F, SelectedComponentsFromCheckStates(first));
    // Everything kept after a first run: the grayed main program clears bit 0.
    EXPECT_EQ(2147483646u, CompsMaskFromCheckStates(DefaultCompsMask, first));
    // Unticking row 2 clears bit 2: 2147483646 becomes 2147483642, and 0x3F becomes 0x3B.
    auto noHyphenation = first;
    noHyphenation[2] = Unchecked;
    EXPECT_EQ(2147483642u, CompsMaskFromCheckStates(DefaultCompsMask, noHyphenation));
    EXPECT_EQ(0x3B, SelectedComponentsFromCheckStates(noHyphenation));

    const auto none = CheckStatesFromMask(0);
    EXPECT_EQ((std::array<std::uint8_t, 6>{Grayed, 0, 0, 0, 0, 0}), none);
    EXPECT_EQ(0x01, SelectedComponentsFromCheckStates(none));
    // Only the low six bits are rewritten, so 0xFFFFFFFF with every row but the grayed one
    // unchecked leaves 0xFFFFFFC0.
    EXPECT_EQ(0xFFFFFFC0u, CompsMaskFromCheckStates(0xFFFFFFFFu, none));
}

TEST(InstallStamp, BytesLowestFirstAndTheStampLine) {
    const std::string bytes = InstallStampBytes(42760.0);
    ASSERT_EQ(8u, bytes.size());
    const unsigned char expected[8] = {0x00, 0x00, 0x00, 0x00, 0x00, 0xE1, 0xE4, 0x40};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], static_cast<unsigned char>(bytes[i])) << i;
    // The line is "*" plus the same eight bytes as two hex digits each, in the order
    // InstallStampBytes gives them.
    EXPECT_EQ("*0000000000E1E440", StampLine(42760.0));
    EXPECT_EQ("*0000000000000000", StampLine(0.0));
    EXPECT_EQ("*000000000000F03F", StampLine(1.0));
}

// Returns the difference of the first differing lower-cased bytes; otherwise the shorter string
// comes first. So "ab" equals "AB", and "a" precedes "ab".
int AsciiCompareNoCase(const std::string& a, const std::string& b) {
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = std::tolower(static_cast<unsigned char>(a[i])) -
                      std::tolower(static_cast<unsigned char>(b[i]));
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Redelivered files move under the new stamp at the end, and files not redelivered keep their old
// stamp. A stamp whose files were all redelivered drops out, as do empty lines; "b\t!" differs
// from "b" and stays.
TEST(UpdateLogMerge, EachFileStaysUnderTheStampThatLastDeliveredIt) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* Name;
        std::optional<Lines> Earlier;
        Lines Public;
        Lines Expected;
    };
    const std::string fax = "P\\Templates\\Faxes\\Fax 1.rtf\t!";
    const Case cases[] = {
        {"first install, sorted",
         std::nullopt,
         {fax, "P\\Basic.wmq"},
         {"*S2", "P\\Basic.wmq", fax}},
        {"some files delivered again",
         Lines{"*S1", "a", "b", "c"},
         {"a", "b"},
         {"*S1", "c", "*S2", "a", "b"}},
        {"all files delivered again", Lines{"*S1", "a", "b"}, {"a", "b"}, {"*S2", "a", "b"}},
        {"stamps in a row", Lines{"*S1", "*S2", "c"}, {"a"}, {"*S1", "c", "*S2", "a"}},
        {"case, empty lines, tab marker",
         Lines{"*S1", "", "A", "b\t!", "b", "", "*S0"},
         {"a", "b"},
         {"*S1", "b\t!", "*S2", "a", "b"}},
        {"empty earlier file", Lines{}, {"a"}, {"*S2", "a"}},
    };
    for (const Case& c : cases) {
        Lines pub = c.Public;
        SortLines(pub, AsciiCompareNoCase);
        EXPECT_TRUE(std::is_sorted(pub.begin(), pub.end(), [](const auto& a, const auto& b) {
            return AsciiCompareNoCase(a, b) < 0;
        })) << c.Name;
        EXPECT_EQ(c.Expected, MergeUpdateLog(c.Earlier, pub, "*S2", AsciiCompareNoCase)) << c.Name;
    }
}

// Hundreds of lines in several groups, case differences, duplicates and stamps in every order:
// the merge gives exactly the lines of the rule applied step by step, in the same order, under
// the case-blind comparison and under a plain byte comparison alike.
TEST(UpdateLogMerge, GivesTheLinesOfThePlainRuleForManyGroups) {
    namespace ref = update_log_reference;
    // A plain byte order that tells case apart, checked alongside the case-blind one.
    const TTextCompare bytes = [](const std::string& a, const std::string& b) {
        return a.compare(b);
    };
    for (const TTextCompare& compare : {TTextCompare(AsciiCompareNoCase), bytes}) {
        for (const ref::TMergeCase& c : ref::MergeCases(ref::ProductNames("P\\", 300), compare)) {
            ref::Lines pub = c.Public;
            SortLines(pub, compare);
            // ASSERT ends the test on a bad sort, since the merge expects its public lines sorted.
            ASSERT_EQ("", ref::Difference(ref::SortedPlainly(c.Public, compare), pub)) << c.Name;
            EXPECT_EQ("", ref::Difference(ref::MergedPlainly(c.Earlier, c.Public, "*S9", compare),
                                          MergeUpdateLog(c.Earlier, pub, "*S9", compare)))
                << c.Name;
        }
    }
}

// Equal lines keep their input order: "a" came before "A", and "B" before both "b", giving "a",
// "A", "B", "b", "b".
TEST(UpdateLogMerge, SortingKeepsTheOrderOfLinesThatCompareEqual) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* Name;
        Lines In, Out;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {"a"}, {"a"}},
        {"reversed", {"d", "c", "b", "a"}, {"a", "b", "c", "d"}},
        {"equal but for case, in their order", {"B", "a", "b", "A", "b"}, {"a", "A", "B", "b", "b"}},
        {"equals after a greater line", {"c", "x", "C", "a", "X", "c"},
         {"a", "c", "C", "c", "x", "X"}},
    };
    for (const Case& c : cases) {
        Lines lines = c.In;
        SortLines(lines, AsciiCompareNoCase);
        EXPECT_EQ(c.Out, lines) << c.Name;
    }
}

} // namespace

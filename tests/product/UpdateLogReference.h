// The "Update.log" rewrite done the slow, plain way, step by step as the rule reads: every
// earlier line compared with every public line, lines deleted one at a time from the end. The
// merge the setup uses must give the same lines in the same order for any input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "product/UpdateLogMerge.h"

namespace update_log_reference {

using Lines = std::vector<std::string>;

inline bool IsStamp(const std::string& line) {
    return !line.empty() && line[0] == '*';
}

// Ascending by compare; lines that compare equal keep their order (adjacent swaps only).
inline Lines SortedPlainly(Lines lines, const TTextCompare& compare) {
    for (std::size_t i = 1; i < lines.size(); ++i)
        for (std::size_t j = i; j > 0 && compare(lines[j], lines[j - 1]) < 0; --j)
            std::swap(lines[j], lines[j - 1]);
    return lines;
}

// publicList as queued (unsorted).
inline Lines MergedPlainly(const std::optional<Lines>& earlier, const Lines& publicList,
                           const std::string& stampLine, const TTextCompare& compare) {
    const Lines sorted = SortedPlainly(publicList, compare);
    Lines work = earlier.value_or(Lines{});
    for (std::size_t i = work.size(); i-- > 0;) {
        bool listed = work[i].empty();
        for (const std::string& p : sorted)
            listed = listed || compare(work[i], p) == 0;
        if (listed) work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (std::size_t i = work.size(); i-- > 1;)
        if (IsStamp(work[i]) && IsStamp(work[i - 1]))
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
    if (!work.empty() && IsStamp(work.back())) work.pop_back();
    work.push_back(stampLine);
    work.insert(work.end(), sorted.begin(), sorted.end());
    return work;
}

// Empty when the lists are equal; otherwise where they part, for a failure that can be read.
inline std::string Difference(const Lines& expected, const Lines& actual) {
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    if (i == expected.size() && i == actual.size()) return {};
    return "line " + std::to_string(i) + " of " + std::to_string(expected.size()) + "/" +
           std::to_string(actual.size()) + ": expected \"" +
           (i < expected.size() ? expected[i] : "(end)") + "\", got \"" +
           (i < actual.size() ? actual[i] : "(end)") + "\"";
}

// A fixed pseudo-random sequence, so that a failing case is the same on every run.
class TSequence {
  public:
    explicit TSequence(std::uint32_t seed) : state_(seed) {}
    std::uint32_t Next(std::uint32_t below) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % below;
    }

  private:
    std::uint32_t state_;
};

// The line as another installation may have written it: some letters in the other case.
inline std::string OtherCase(const std::string& line, TSequence& seq) {
    std::string out = line;
    for (char& c : out) {
        if (seq.Next(3) != 0) continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

struct TMergeCase {
    std::string Name;
    std::optional<Lines> Earlier;
    Lines Public; // as queued
};

// Earlier files of several groups and new public lists drawn from one pool of names: files
// delivered again in another case, files no longer delivered, duplicates on both sides, the
// "!" marker on some, empty lines, stamps in a row and a stamp left without files, a later stamp
// before an earlier one, and hundreds of lines. names: the pool, in no particular order.
inline std::vector<TMergeCase> MergeCases(const Lines& names, const TTextCompare& compare) {
    std::vector<TMergeCase> cases;
    const std::string s1 = "*0000000000E1E440", s2 = "*0000000000E2E440",
                      s0 = "*00000000000000C0";
    const std::size_t n = names.size();
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        TSequence seq(seed);
        TMergeCase c;
        c.Name = "generated " + std::to_string(seed);
        Lines earlier;
        const std::uint32_t groups = 1 + seq.Next(4);
        for (std::uint32_t g = 0; g < groups; ++g) {
            earlier.push_back(g % 2 ? s0 : (seq.Next(2) ? s1 : s2));
            if (seq.Next(4) == 0) earlier.push_back(s2); // a run of stamps
            const std::uint32_t files = seq.Next(static_cast<std::uint32_t>(n) / 2 + 1);
            for (std::uint32_t f = 0; f < files; ++f) {
                std::string line = names[seq.Next(static_cast<std::uint32_t>(n))];
                if (seq.Next(4) == 0) line = OtherCase(line, seq);
                if (seq.Next(8) == 0) line += "\t!";
                earlier.push_back(line);
                if (seq.Next(20) == 0) earlier.push_back("");
                if (seq.Next(30) == 0) earlier.push_back(line); // listed twice
            }
        }
        if (seq.Next(3) == 0) earlier.push_back(s1); // a stamp without files at the end
        if (seed % 5 != 0) c.Earlier = earlier; // some runs find no file
        const std::uint32_t count = 1 + seq.Next(static_cast<std::uint32_t>(n));
        for (std::uint32_t f = 0; f < count; ++f) {
            std::string line = names[seq.Next(static_cast<std::uint32_t>(n))];
            if (seq.Next(6) == 0) line = OtherCase(line, seq);
            if (seq.Next(8) == 0) line += "\t!";
            c.Public.push_back(line);
        }
        cases.push_back(std::move(c));
    }
    // A reinstall of the same files: the earlier file is the last run's output.
    {
        Lines all = names;
        for (std::size_t i = 0; i < all.size(); i += 7)
            all[i] += "\t!";
        TMergeCase same{"reinstall of the same files", std::nullopt, all};
        Lines first = SortedPlainly(all, compare);
        first.insert(first.begin(), s1);
        same.Earlier = first;
        cases.push_back(std::move(same));
    }
    return cases;
}

// A pool of product-shaped names below prefix.
inline Lines ProductNames(const std::string& prefix, std::size_t count) {
    const char* const folders[] = {"Templates\\Letters\\", "Templates\\Faxes\\", "Clip Library\\",
                                   "Clip Library\\Animals\\", "", "Sounds\\", "Templates\\"};
    const char* const stems[] = {"Letter ", "fax_", "Clip-", "basic", "Memo", "report ", "Z_"};
    const char* const ends[] = {".rtf", ".wmf", ".wmq", ".RTF", ".dot", ".txt"};
    Lines names;
    TSequence seq(77);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(prefix + folders[seq.Next(7)] + stems[seq.Next(7)] +
                        std::to_string(seq.Next(400)) + ends[seq.Next(6)]);
    return names;
}

} // namespace update_log_reference

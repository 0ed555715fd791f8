#include "product/UpdateLogMerge.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_set>

namespace {

bool IsStamp(const std::string& line) {
    return !line.empty() && line[0] == '*';
}

// Whether a line equals one of the public list. The comparison asks the user locale (a few
// microseconds a call), and asking it for every pair of an earlier and a public line took a
// reinstall tenths of a second: a line identical byte for byte with a public one is equal under
// any comparison and is found without asking, which on a reinstall is nearly every line; any
// other is looked for by halving the sorted list, its equals sitting together where it would go.
class TListedAgain {
  public:
    TListedAgain(const std::vector<std::string>& sortedPublic, const TTextCompare& compare)
        : sorted_(sortedPublic), compare_(compare), same_(sortedPublic.begin(), sortedPublic.end()) {}

    bool operator()(const std::string& line) const {
        if (same_.count(line)) return true;
        const auto at = std::lower_bound(
            sorted_.begin(), sorted_.end(), line,
            [&](const std::string& p, const std::string& l) { return compare_(p, l) < 0; });
        return at != sorted_.end() && compare_(line, *at) == 0;
    }

  private:
    const std::vector<std::string>& sorted_;
    const TTextCompare& compare_;
    std::unordered_set<std::string_view> same_;
};

// Merges the sorted runs [begin, middle) and [middle, end) of lines in place; left is room for
// the left run.
void MergeRuns(std::vector<std::string>& lines, std::size_t begin, std::size_t middle,
               std::size_t end, const TTextCompare& compare, std::vector<std::string>& left) {
    left.assign(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(begin)),
                std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(middle)));
    std::size_t i = 0, j = middle, out = begin;
    while (i < left.size() && j < end)
        lines[out++] = compare(lines[j], left[i]) < 0 ? std::move(lines[j++]) : std::move(left[i++]);
    // What is left of the right run is in place already.
    while (i < left.size())
        lines[out++] = std::move(left[i++]);
}

} // namespace

void SortLines(std::vector<std::string>& lines, const TTextCompare& compare) {
    // The list comes in queueing order, long stretches of it in order already: those runs are
    // found with one comparison per line and merged pairwise, a line of the left run first
    // where two compare equal, so equal lines keep their order. (A general stable sort weighs
    // 12 KB of the setup.)
    std::vector<std::size_t> bounds{0};
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (compare(lines[i], lines[i - 1]) < 0) bounds.push_back(i);
    bounds.push_back(lines.size());
    std::vector<std::string> left;
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged{0};
        std::size_t k = 0;
        for (; k + 2 < bounds.size(); k += 2) {
            MergeRuns(lines, bounds[k], bounds[k + 1], bounds[k + 2], compare, left);
            merged.push_back(bounds[k + 2]);
        }
        if (k + 1 < bounds.size()) merged.push_back(bounds.back());
        bounds.swap(merged);
    }
}

std::vector<std::string> MergeUpdateLog(const std::optional<std::vector<std::string>>& earlier,
                                        const std::vector<std::string>& sortedPublic,
                                        const std::string& stampLine, const TTextCompare& compare) {
    std::vector<std::string> result;
    if (earlier) {
        const TListedAgain listedAgain(sortedPublic, compare);
        for (const std::string& line : *earlier) {
            if (line.empty() || listedAgain(line)) continue;
            // Of several stamps in a row only the first survives: its files were all delivered
            // again.
            if (IsStamp(line) && !result.empty() && IsStamp(result.back())) continue;
            result.push_back(line);
        }
        if (!result.empty() && IsStamp(result.back())) result.pop_back();
    }
    result.reserve(result.size() + 1 + sortedPublic.size());
    result.push_back(stampLine);
    result.insert(result.end(), sortedPublic.begin(), sortedPublic.end());
    return result;
}

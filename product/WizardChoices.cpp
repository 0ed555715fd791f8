/*
 * Converts between a component bit mask and the check states of the component rows, and derives
 * the selection, required space and a log description from those states. Any state other than
 * Unchecked, including Grayed, counts as selected.
 */
#include "product/WizardChoices.h"

std::array<std::uint8_t, ComponentRowCount> CheckStatesFromMask(std::uint32_t mask) {
    std::array<std::uint8_t, ComponentRowCount> states{};
    for (int i = 0; i < ComponentRowCount; ++i)
        states[i] = (mask >> i) & 1u ? Checked : Unchecked;
    // Row 0 is grayed whatever the mask holds, so the main program can't be unticked.
    states[0] = Grayed;
    return states;
}

std::uint8_t
SelectedComponentsFromCheckStates(const std::array<std::uint8_t, ComponentRowCount>& states) {
    std::uint8_t selected = 0;
    for (int i = 0; i < ComponentRowCount; ++i)
        if (states[i] != Unchecked) selected |= static_cast<std::uint8_t>(1u << i);
    return selected;
}

std::uint32_t CompsMaskFromCheckStates(std::uint32_t oldMask,
                                       const std::array<std::uint8_t, ComponentRowCount>& states) {
    std::uint32_t mask = oldMask;
    for (int i = 0; i < ComponentRowCount; ++i) {
        // Only Checked sets a bit; a Grayed row clears its bit, and bits at or above
        // ComponentRowCount keep oldMask's value.
        if (states[i] == Checked)
            mask |= 1u << i;
        else
            mask &= ~(1u << i);
    }
    return mask;
}

std::int32_t RequiredSpace(const std::array<std::int32_t, ComponentRowCount>& sizes,
                           const std::array<std::uint8_t, ComponentRowCount>& states) {
    std::uint32_t required = 0;
    for (int i = 0; i < ComponentRowCount; ++i)
        if (states[i] != Unchecked) required += static_cast<std::uint32_t>(sizes[i]);
    return static_cast<std::int32_t>(required);
}

std::string DescribeChoices(const TWizardChoices& choices) {
    std::string components;
    for (int i = 0; i < ComponentRowCount; ++i) {
        if (choices.CheckStates[static_cast<std::size_t>(i)] == Unchecked) continue;
        if (!components.empty()) components += ',';
        // One digit per selected row, e.g. rows 0, 1 and 3 give "0,1,3"; this holds while
        // ComponentRowCount is at most 10.
        components += static_cast<char>('0' + i);
    }
    return "destination \"" + choices.DestDir + "\", components " + components +
           ", shortcuts for " + (choices.InstallToAll ? "all users" : "the current user") +
           ", associations \"" + choices.Extensions + "\", launch " +
           (choices.Launch ? "yes" : "no");
}

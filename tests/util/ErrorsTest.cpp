// Our errors that carry a text: every copy reads it, whichever copy goes first (the host build
// runs this under the address sanitizer, which sees a text freed too early, twice or never).
#include "util/Errors.h"

#include <gtest/gtest.h>

#include <exception>
#include <type_traits>

namespace {

// Throwing and std::exception_ptr copy errors where nothing may throw any more.
static_assert(std::is_nothrow_copy_constructible_v<EError>);
static_assert(std::is_nothrow_copy_assignable_v<EError>);

TEST(Errors, EveryCopyKeepsTheText) {
    std::exception_ptr kept;
    {
        const ELogicError original("a page was built too early");
        EError copy(original);
        EError assigned("another text");
        assigned = copy;
        EError& same = assigned;
        assigned = same;
        kept = std::make_exception_ptr(original);
        EXPECT_STREQ("a page was built too early", copy.what());
        EXPECT_STREQ("a page was built too early", assigned.what());
    }
    try {
        std::rethrow_exception(kept);
    } catch (const ELogicError& e) {
        EXPECT_STREQ("a page was built too early", e.what());
    }
}

TEST(Errors, TheTextIsCopiedAtConstruction) {
    std::string text = "the drive box cannot be created";
    const EWindowNotCreated error(text);
    text.assign("changed");
    EXPECT_STREQ("the drive box cannot be created", error.what());
}

} // namespace

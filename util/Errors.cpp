/*
 * EError's text is shared: construction allocates it with one copy counted, copying and assignment
 * add one, and whichever release brings the count to zero deletes it.
 */
#include "util/Errors.h"

EError::EError(std::string_view message) : Text(new TText{{1}, std::string(message)}) {}

EError::EError(const EError& other) noexcept : std::exception(other), Text(other.Text) {
    Text->Copies.fetch_add(1, std::memory_order_relaxed);
}

EError& EError::operator=(const EError& other) noexcept {
    // Counting the new copy before releasing the old keeps self-assignment from freeing the text
    // it keeps.
    other.Text->Copies.fetch_add(1, std::memory_order_relaxed);
    if (Text->Copies.fetch_sub(1, std::memory_order_acq_rel) == 1) delete Text;
    Text = other.Text;
    return *this;
}

EError::~EError() {
    if (Text->Copies.fetch_sub(1, std::memory_order_acq_rel) == 1) delete Text;
}

const char* EError::what() const noexcept {
    return Text->Chars.c_str();
}

// The C++ library's own throw functions, which its inline code calls for an index past a string's
// end, a size past max_size and the like: faults of the program, never of the user's data.
// The library's versions throw std::length_error and its kin, which keep their text in the
// library's old reference-counted string; linking them brings that whole second string
// implementation, and the random-device code it drags along, into the setup (about 45 KB).
// These throw our own errors with the library's very texts instead (the error report names our
// class, the diagnostic log keeps the text), and the library's classes without a text as they
// are.
//
// Linked into the setup only, as an object of its own ahead of the runtime libraries, like
// Terminate.cpp. Every function of the library's member (functexcept.o) is defined here, so
// that the linker never needs it; setup_runtime_members_test fails if it comes in all the same.
#include "runtime/Toolchain.h"

#include <cstdarg>
#include <cstddef>
#include <new>
#include <string>
#include <typeinfo>

#include "util/Errors.h"

class ELengthError : public ELogicError {
  public:
    using ELogicError::ELogicError;
};
class EOutOfRange : public ELogicError {
  public:
    using ELogicError::ELogicError;
};
class EDomainError : public ELogicError {
  public:
    using ELogicError::ELogicError;
};
class ERuntimeError : public EError {
  public:
    using EError::EError;
};
class ERangeError : public ERuntimeError {
  public:
    using ERuntimeError::ERuntimeError;
};
class EOverflowError : public ERuntimeError {
  public:
    using ERuntimeError::ERuntimeError;
};
class EUnderflowError : public ERuntimeError {
  public:
    using ERuntimeError::ERuntimeError;
};

namespace {

// The library's formatting of these texts: "%s" and "%zu"; "%%" is one '%', any other '%' is
// written as it stands.
std::string FormatText(const char* format, std::va_list args) {
    std::string text;
    for (const char* s = format; *s;) {
        if (s[0] == '%' && s[1] == 's') {
            text += va_arg(args, const char*);
            s += 2;
        } else if (s[0] == '%' && s[1] == 'z' && s[2] == 'u') {
            text += std::to_string(va_arg(args, std::size_t));
            s += 3;
        } else if (s[0] == '%' && s[1] == '%') {
            text += '%';
            s += 2;
        } else {
            text += *s++;
        }
    }
    return text;
}

} // namespace

namespace std {

void __throw_bad_exception() {
    throw bad_exception();
}
void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_array_new_length();
}
void __throw_bad_cast() {
    throw bad_cast();
}
void __throw_bad_typeid() {
    throw bad_typeid();
}
void __throw_logic_error(const char* text) {
    throw ELogicError(text);
}
void __throw_domain_error(const char* text) {
    throw EDomainError(text);
}
void __throw_invalid_argument(const char* text) {
    throw EInvalidArgument(text);
}
void __throw_length_error(const char* text) {
    throw ELengthError(text);
}
void __throw_out_of_range(const char* text) {
    throw EOutOfRange(text);
}
void __throw_out_of_range_fmt(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    throw EOutOfRange(text);
}
void __throw_runtime_error(const char* text) {
    throw ERuntimeError(text);
}
void __throw_range_error(const char* text) {
    throw ERangeError(text);
}
void __throw_overflow_error(const char* text) {
    throw EOverflowError(text);
}
void __throw_underflow_error(const char* text) {
    throw EUnderflowError(text);
}

} // namespace std

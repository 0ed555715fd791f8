// The setup's error types.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

// Ends the current event without a message: the failure of a file stream (for example an
// "Update.log" that cannot be written ends the finish step and leaves the wizard where it was).
class EAbort : public std::exception {
  public:
    const char* what() const noexcept override { return "EAbort"; }
};

// The base of our errors that carry a text. Not std::runtime_error: the library keeps that
// class's text in its old reference-counted string, a second string implementation of its own
// that would come into the executable with the first error thrown (about 45 KB). The text here
// is shared by the copies, so that copying an error, as throwing and std::exception_ptr may,
// neither allocates nor throws.
class EError : public std::exception {
  public:
    explicit EError(std::string_view message);
    EError(const EError& other) noexcept;
    EError& operator=(const EError& other) noexcept;
    ~EError() override;
    const char* what() const noexcept override;

  private:
    struct TText {
        std::atomic<std::size_t> Copies;
        std::string Chars;
    };
    TText* Text;
};

// A fault of the program itself, not of the system or the user's data.
class ELogicError : public EError {
  public:
    using EError::EError;
};

class EInvalidArgument : public ELogicError {
  public:
    using ELogicError::ELogicError;
};

// The system refused a window: no memory or no handles left.
class EWindowNotCreated : public EError {
  public:
    using EError::EError;
};

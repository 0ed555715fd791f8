// What std::terminate runs. The library's default prints the escaping error's demangled type to
// stderr, which a windowed setup has no one to show to, and brings the library's whole general
// demangler with its formatted printing (about 70 KB) into the executable. Every error that the
// setup expects is caught and reported long before; reaching this is a fault, and the program
// ends at once, as the default does after its printing.
#include "runtime/Toolchain.h"

#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() {
    std::abort();
}

} // namespace __gnu_cxx

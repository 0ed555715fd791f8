// What std::terminate runs. The library's default prints the escaping error's demangled type to
// stderr, which a windowed setup has no one to show to, and brings the library's whole general
// demangler with its formatted printing (about 70 KB) into the executable. Every error that the
// setup expects is caught and reported long before; reaching this is a fault. The program ends
// at once, with a line in the diagnostic log and exit code 3, through Windows rather than the C
// runtime's abort(), which may show a box of its own and would hang an unattended run.
#include "runtime/Toolchain.h"
#include "util/DiagnosticLog.h"

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() {
    EndProcessAfterFault("The runtime ended the setup (an error escaped or could not be handled)",
                         FaultExitCode);
}

} // namespace __gnu_cxx

// The toolchain the runtime pieces of this folder were checked against, symbol by symbol: they
// replace members of the C++ runtime and lean on its private layouts and names, which a new
// compiler or MinGW-w64 may change without a word from the link.
//
// Before moving on to another version, re-check against its sources:
//  - libsupc++'s unwind-cxx.h: the layout of __cxa_eh_globals (ThreadRuntime.cpp copies it) and
//    that __cxa_get_globals and __cxa_get_globals_fast are still the only ways to it;
//  - libsupc++'s guard.cc and cxxabi.h: the guard's size and that its first byte alone says
//    "initialized" to the compiler's inline test (ThreadRuntime.cpp uses bytes 1 and 4 to 7);
//  - libgcc's unwind-dw2.c and unwind-dw2-fde.c: the unwinder's once-only set-ups still go
//    through pthread_once (UnwinderOnce.cpp);
//  - libstdc++'s functexcept.cc: every __throw_* it defines is defined in LibraryErrors.cpp;
//  - libstdc++'s vterminate.cc: __gnu_cxx::__verbose_terminate_handler (Terminate.cpp);
//  - winpthreads and libstdc++: the kernel functions reached through import pointers
//    (LegacyImports.cpp), and check-imports.sh's list of today's imports;
//  - mingw-w64-crt's tlssup.c: the .CRT$XL* callbacks still run at every thread's end;
// then run setup_runtime_test, setup_runtime_members_test and setup_imports_test.
#pragma once

#include <_mingw.h>

// Debian's build of GCC 12.2 for MinGW-w64 reports itself as 12.0 (its version text is
// "12-posix"), so only the major version can be told.
#if !defined(__GNUC__) || __GNUC__ != 12
#error "runtime/: checked against GCC 12 (12.2) only; re-check as runtime/Toolchain.h says"
#endif
#if !defined(__MINGW64_VERSION_MAJOR) || __MINGW64_VERSION_MAJOR != 10
#error "runtime/: checked against MinGW-w64 10 only; re-check as runtime/Toolchain.h says"
#endif

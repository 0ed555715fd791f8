#!/bin/sh
# check-runtime-members.sh MAP: fails when the link of the setup took in a member of the runtime
# libraries that the setup keeps out on purpose (README, "Builds"), and names what needed it.
# The setup's own definitions of their symbols are in the intermediate form of link-time
# optimization, which a member's regular definitions preempt without a word: only the map
# tells.
map="$1"
[ -f "$map" ] || { echo "no link map: $map"; exit 1; }
members=$(sed -n '/^Archive member included/,/^Discarded input sections/p' "$map")
# The list is read as it should be: inflate comes in for the payload in every setup.
printf '%s\n' "$members" | grep -q '^[^ ].*libz\.a(inflate\.o)' ||
  { echo "no archive members read from $map"; exit 1; }
bad=0
while read -r member why; do
  [ -n "$member" ] || continue
  # A member's own line starts at the margin; what needed it follows on that line or the next.
  found=$(printf '%s\n' "$members" | awk -v m="($member)" '
    taken { if (/^ /) print; exit }
    /^[^ ]/ && index($0, m) { print; taken = 1 }')
  if [ -z "$found" ]; then
    echo "ok    $member"
  else
    echo "TAKEN IN: $member ($why):"
    printf '%s\n' "$found" | sed 's/^ */    /'
    bad=1
  fi
done <<'LIST'
functexcept.o the library's throw functions: runtime/LibraryErrors.cpp
cow-string-inst.o the library's old string, of std::runtime_error and its kin
cow-stdexcept.o the library's old string, of std::runtime_error and its kin
system_error.o std::system_error, of std::mutex and std::thread
guard.o local statics' guards: runtime/ThreadRuntime.cpp
eh_globals.o per-thread exception records: runtime/ThreadRuntime.cpp
emutls.o emulated thread-local storage: thread_local, std::call_once
libwinpthread_la-thread.o the POSIX thread emulation: std::thread, std::condition_variable
lib32_libmingwex_a-mingw_pformat.o the C99 printf: snprintf
vterminate.o the library's verbose terminate handler: runtime/Terminate.cpp
cp-demangle.o the library's general demangler, of the verbose terminate handler
LIST
exit $bad

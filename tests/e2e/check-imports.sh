#!/bin/sh
# check-imports.sh OBJDUMP EXE: fails when the executable imports a DLL that Windows does not
# always load from its system folder, or a function that Windows 2000 lacks (the program must
# load there to refuse older systems and to run). Wine has them all, so only this sees it.
objdump="$1"; exe="$2"
allowed="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
comdlg32.dll shlwapi.dll msvcrt.dll"
# Only what windows need, loaded when the wizard is built: a silent run must not pay for it.
runtime_only="comctl32.dll"
# Newer than Windows 2000, and known to come in with the compiler's runtime or by habit.
newer="GetTickCount64 AddVectoredExceptionHandler RemoveVectoredExceptionHandler
GetModuleHandleExA GetModuleHandleExW EncodePointer DecodePointer FlsAlloc FlsGetValue
FlsSetValue FlsFree InitializeSRWLock AcquireSRWLockExclusive AcquireSRWLockShared
ReleaseSRWLockExclusive ReleaseSRWLockShared TryAcquireSRWLockExclusive InitializeConditionVariable
SleepConditionVariableCS SleepConditionVariableSRW WakeConditionVariable WakeAllConditionVariable
InitOnceExecuteOnce InitOnceBeginInitialize InitOnceComplete GetNativeSystemInfo IsWow64Process
SetDllDirectoryA SetDllDirectoryW SetDefaultDllDirectories GetFileInformationByHandleEx
CreateSymbolicLinkA CreateSymbolicLinkW GetLogicalProcessorInformation QueryFullProcessImageNameA
GetErrorMode CancelIoEx GetCurrentProcessorNumber GetSystemTimePreciseAsFileTime
InterlockedCompareExchange64 GetThreadId GetProcessId AttachConsole"
# Text reaches Windows through the wide functions (the windows aside): these narrow ones would
# put names the system's code page cannot hold, or a double-byte name, through byte rules again.
narrow="CreateFileA FindFirstFileA FindNextFileA GetFileAttributesA CreateDirectoryA DeleteFileA
RemoveDirectoryA MoveFileExA GetTempPathA GetTempFileNameA GetFullPathNameA GetShortPathNameA
GetCurrentDirectoryA SetCurrentDirectoryA GetDriveTypeA GetVolumeInformationA GetDiskFreeSpaceA
GetDiskFreeSpaceExA GetWindowsDirectoryA GetSystemDirectoryA LoadLibraryExA FindResourceA
RegCreateKeyExA RegOpenKeyExA RegQueryValueExA RegSetValueExA GetCommandLineA MessageBoxA WinExec
CreateProcessA GetVersionExA FormatMessageA CompareStringA LCMapStringA CharUpperBuffA
CharLowerBuffA SHGetFolderPathA"
dump=$("$objdump" -p "$exe")
dlls=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$dlls" ] || { echo "no imports read from $exe"; exit 1; }
bad=0
for d in $dlls; do
  case " $(echo $allowed) " in
    *" $d "*) echo "ok    $d" ;;
    *)
      case " $runtime_only " in
        *" $d "*) echo "LOADED AT START, NOT WHEN THE WIZARD IS BUILT: $d"; bad=1 ;;
        *) echo "NOT ALLOWED: $d"; bad=1 ;;
      esac ;;
  esac
done
functions=$(printf '%s\n' "$dump" | awk 'NF >= 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ {print $3}')
for f in $(echo $newer); do
  if printf '%s\n' "$functions" | grep -qx "$f"; then
    echo "NEWER THAN WINDOWS 2000: $f"; bad=1
  fi
done
for f in $(echo $narrow); do
  if printf '%s\n' "$functions" | grep -qx "$f"; then
    echo "NARROW TEXT CALL, NOT THROUGH THE WIDE BOUNDARY: $f"; bad=1
  fi
done
exit $bad

#!/bin/sh
# check-imports.sh OBJDUMP EXE: fails when the executable imports anything that is not on the list
# below, which holds what it imports today, DLL by DLL. Every name on it is in the DLL of Windows
# 2000 (the program must load there to refuse older systems and to run), and every DLL is one
# that Windows always loads from its system folder. Wine has all of them and newer ones too, so
# only this sees a new import. A new import, whether from our code or from a new runtime, comes on
# the list only after someone has checked it against Windows 2000's DLL; removing one is free.
objdump="$1"; exe="$2"
dump=$("$objdump" -p "$exe")
imports=$(printf '%s\n' "$dump" | awk '
  /DLL Name:/ { dll = tolower($3); next }
  dll && /^\t[0-9a-f]+\t +[0-9]+ +[^ ]+/ { print dll, $3 }')
[ -n "$imports" ] || { echo "no imports read from $exe"; exit 1; }
allowed=$(sed -n '/^ALLOWED$/,/^END$/p' "$0" | sed '1d;$d')
unknown=$(printf '%s\n' "$imports" | while read -r dll name; do
  printf '%s\n' "$allowed" | grep -qx "$dll $name" || echo "$dll $name"
done)
if [ -z "$unknown" ]; then
  echo "ok    $(printf '%s\n' "$imports" | wc -l) imports, all on the list"
  exit 0
fi
printf '%s\n' "$unknown" | while read -r dll name; do
  case "$dll" in
    # Only what windows need, loaded when the wizard is built: a silent run must not pay for it.
    comctl32.dll) echo "LOADED AT START, NOT WHEN THE WIZARD IS BUILT: $dll $name" ;;
    *) echo "NOT ON THE LIST: $dll $name" ;;
  esac
done
exit 1
# What the setup imports today (setup.exe of GCC 12.2 and MinGW-w64 10, LTO), one "dll function"
# a line. Text reaches Windows through the wide (W) functions, the windows' texts too: the narrow
# forms of file, folder, registry, command-line, message-box and window calls stay off the list.
: <<"END"
ALLOWED
advapi32.dll RegCloseKey
advapi32.dll RegCreateKeyExW
advapi32.dll RegQueryValueExW
advapi32.dll RegSetValueExW
gdi32.dll BitBlt
gdi32.dll CreateCompatibleBitmap
gdi32.dll CreateCompatibleDC
gdi32.dll CreateFontW
gdi32.dll CreateSolidBrush
gdi32.dll DeleteDC
gdi32.dll DeleteObject
gdi32.dll GetDeviceCaps
gdi32.dll GetObjectA
gdi32.dll GetPixel
gdi32.dll GetStockObject
gdi32.dll GetTextExtentPoint32W
gdi32.dll GetTextMetricsW
gdi32.dll SelectObject
gdi32.dll SetBkColor
gdi32.dll SetBkMode
gdi32.dll SetBrushOrgEx
gdi32.dll SetStretchBltMode
gdi32.dll SetTextColor
gdi32.dll StretchBlt
gdi32.dll TextOutW
kernel32.dll CloseHandle
kernel32.dll CompareStringW
kernel32.dll CreateDirectoryW
kernel32.dll CreateEventA
kernel32.dll CreateFileW
kernel32.dll CreateProcessW
kernel32.dll DeleteCriticalSection
kernel32.dll DeleteFileW
kernel32.dll DeviceIoControl
kernel32.dll DosDateTimeToFileTime
kernel32.dll EnterCriticalSection
kernel32.dll FileTimeToDosDateTime
kernel32.dll FileTimeToLocalFileTime
kernel32.dll FindClose
kernel32.dll FindFirstFileW
kernel32.dll FindNextFileW
kernel32.dll FindResourceW
kernel32.dll FlushFileBuffers
kernel32.dll FormatMessageW
kernel32.dll FreeLibrary
kernel32.dll GetACP
kernel32.dll GetCommandLineW
kernel32.dll GetCurrentDirectoryW
kernel32.dll GetCurrentProcess
kernel32.dll GetCurrentThreadId
kernel32.dll GetDiskFreeSpaceExW
kernel32.dll GetDiskFreeSpaceW
kernel32.dll GetDriveTypeW
kernel32.dll GetFileAttributesW
kernel32.dll GetFileSize
kernel32.dll GetFileType
kernel32.dll GetFullPathNameW
kernel32.dll GetLastError
kernel32.dll GetLocalTime
kernel32.dll GetLogicalDrives
kernel32.dll GetModuleHandleA
kernel32.dll GetModuleHandleW
kernel32.dll GetProcAddress
kernel32.dll GetShortPathNameW
kernel32.dll GetStartupInfoA
kernel32.dll GetStdHandle
kernel32.dll GetSystemDirectoryW
kernel32.dll GetSystemTimeAsFileTime
kernel32.dll GetTempFileNameW
kernel32.dll GetTempPathW
kernel32.dll GetTickCount
kernel32.dll GetVersionExW
kernel32.dll GetVolumeInformationW
kernel32.dll GetWindowsDirectoryW
kernel32.dll InitializeCriticalSection
kernel32.dll LCMapStringW
kernel32.dll LeaveCriticalSection
kernel32.dll LoadLibraryA
kernel32.dll LoadLibraryExW
kernel32.dll LoadResource
kernel32.dll LocalFileTimeToFileTime
kernel32.dll LockResource
kernel32.dll MoveFileExW
kernel32.dll MulDiv
kernel32.dll MultiByteToWideChar
kernel32.dll OutputDebugStringA
kernel32.dll ReadFile
kernel32.dll RemoveDirectoryW
kernel32.dll SetCurrentDirectoryW
kernel32.dll SetErrorMode
kernel32.dll SetEvent
kernel32.dll SetFileTime
kernel32.dll SetLastError
kernel32.dll SetUnhandledExceptionFilter
kernel32.dll SizeofResource
kernel32.dll Sleep
kernel32.dll TerminateProcess
kernel32.dll TlsAlloc
kernel32.dll TlsGetValue
kernel32.dll TlsSetValue
kernel32.dll VirtualProtect
kernel32.dll VirtualQuery
kernel32.dll WaitForMultipleObjects
kernel32.dll WaitForSingleObject
kernel32.dll WideCharToMultiByte
kernel32.dll WriteFile
kernel32.dll lstrcmpiW
msvcrt.dll __getmainargs
msvcrt.dll __initenv
msvcrt.dll __p__acmdln
msvcrt.dll __p__commode
msvcrt.dll __p__fmode
msvcrt.dll __set_app_type
msvcrt.dll __setusermatherr
msvcrt.dll _amsg_exit
msvcrt.dll _beginthreadex
msvcrt.dll _cexit
msvcrt.dll _errno
msvcrt.dll _initterm
msvcrt.dll _iob
msvcrt.dll _onexit
msvcrt.dll abort
msvcrt.dll calloc
msvcrt.dll exit
msvcrt.dll fprintf
msvcrt.dll free
msvcrt.dll fwrite
msvcrt.dll islower
msvcrt.dll malloc
msvcrt.dll memchr
msvcrt.dll memcmp
msvcrt.dll memcpy
msvcrt.dll memmove
msvcrt.dll memset
msvcrt.dll realloc
msvcrt.dll signal
msvcrt.dll strchr
msvcrt.dll strcmp
msvcrt.dll strlen
msvcrt.dll strncmp
msvcrt.dll tolower
msvcrt.dll toupper
msvcrt.dll vfprintf
msvcrt.dll wcslen
user32.dll AdjustWindowRectEx
user32.dll BeginPaint
user32.dll CallWindowProcW
user32.dll CharLowerBuffW
user32.dll CharUpperBuffW
user32.dll CreateWindowExW
user32.dll DefDlgProcW
user32.dll DefWindowProcW
user32.dll DestroyWindow
user32.dll DialogBoxIndirectParamW
user32.dll DispatchMessageW
user32.dll DrawEdge
user32.dll DrawFocusRect
user32.dll DrawFrameControl
user32.dll DrawTextW
user32.dll EnableWindow
user32.dll EndDialog
user32.dll EndPaint
user32.dll EnumChildWindows
user32.dll EnumThreadWindows
user32.dll EnumWindows
user32.dll FillRect
user32.dll GetActiveWindow
user32.dll GetAncestor
user32.dll GetClassInfoW
user32.dll GetClassNameW
user32.dll GetClientRect
user32.dll GetDC
user32.dll GetDlgCtrlID
user32.dll GetDlgItem
user32.dll GetFocus
user32.dll GetMessageW
user32.dll GetParent
user32.dll GetPropA
user32.dll GetPropW
user32.dll GetSysColor
user32.dll GetSysColorBrush
user32.dll GetSystemMetrics
user32.dll GetWindowLongW
user32.dll GetWindowRect
user32.dll GetWindowTextLengthW
user32.dll GetWindowTextW
user32.dll InvalidateRect
user32.dll IsChild
user32.dll IsDialogMessageW
user32.dll IsIconic
user32.dll IsWindowEnabled
user32.dll IsWindowVisible
user32.dll KillTimer
user32.dll LoadCursorA
user32.dll LoadIconA
user32.dll LoadImageA
user32.dll MapWindowPoints
user32.dll MessageBoxW
user32.dll PostMessageW
user32.dll PostQuitMessage
user32.dll PtInRect
user32.dll RegisterClassW
user32.dll ReleaseDC
user32.dll RemovePropW
user32.dll ScreenToClient
user32.dll SendMessageW
user32.dll SetCursor
user32.dll SetFocus
user32.dll SetForegroundWindow
user32.dll SetPropW
user32.dll SetTimer
user32.dll SetWindowLongW
user32.dll SetWindowPos
user32.dll SetWindowTextW
user32.dll ShowWindow
user32.dll SystemParametersInfoW
user32.dll TranslateMessage
user32.dll UpdateWindow
user32.dll WaitForInputIdle
END

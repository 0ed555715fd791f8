// The oldest Windows the setup runs on: the wizard and the silent run refuse anything older.
#pragma once

// True on Windows 2000 and every later NT-based Windows (GetVersionExA: NT, major above 4).
bool IsWindows2000OrLater();

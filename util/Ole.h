// OLE for the user-interface thread, started when first needed rather than at program start:
// nothing the wizard shows first uses it, and the libraries it brings take time to load.
#pragma once

#include <windows.h>

// Starts OLE on the calling thread, once per run (ShutDownShell ends it): the silent run
// starts it with the shell, the wizard before it builds a page after the welcome page (the
// components page answers screen readers through it, the last pages make shortcuts). Only the
// thread that started it may call again; another raises ELogicError.
void StartOle();

// An in-process COM object, made on OLE's thread; CO_E_NOTINITIALIZED before StartOle or on
// another thread.
HRESULT CreateComObject(REFCLSID cls, REFIID iid, void** object);

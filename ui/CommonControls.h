// The common controls: loaded when the wizard is first shown, never by a run without windows.
#pragma once

// Loads comctl32 from the system folder (version 6, as the manifest asks) and registers the
// control classes the wizard uses. Once per process; later calls do nothing.
void LoadCommonControls();

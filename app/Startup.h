// The program's entry and exit: the refusal of old Windows, the application's icon and title,
// the payload archive and the wizard, and the saving and releasing after the wizard has closed.
#pragma once

#include <string>

// Runs the whole setup for its command line (program name first); returns the exit code: in an
// interactive run 0 on every orderly path, 1 when an error escaped startup or shutdown; in a
// silent run one of the Silent* codes.
int RunSetup(const std::string& commandLine);

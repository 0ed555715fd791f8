// The setup without windows: the help box of /?, and the unattended installation of /S, which
// takes the wizard's road (the same checks, plan, worker, logs, registry values, shortcuts and
// association command) with the choices the saved ones and the switches make.
#pragma once

#include "product/SetupSwitches.h"

#include <string>

// Shows the list of switches and exit codes, after the problem with the command line when there
// is one; returns 0.
int ShowSwitchesHelp(const std::string& problem);

// The whole unattended installation of switches that were not refused; returns one of the
// Silent* exit codes. Never shows a window and never waits for a person: a file that stays
// unwritable is retried, then abandoned.
int RunSilentSetup(const TSetupSwitches& switches, const std::string& commandLine);

#pragma once

// Applies the log options of the command line (call after SetupArgv, at the
// very start): "logfile <path>" makes that file the console (an empty value
// keeps standard output), "cleanedLogFile <path>" opens the cleaned log.
void ApplyLogCommandLineOptions();

#pragma once
// Runs a script with the system Python (where Debian installs NumPy and SciPy)
// and returns its standard output: the oracles of numeric tests. Empty when
// Python or a module the script imports is missing, or the script fails.

#include <string>

std::string RunPythonScript(const std::string& script);

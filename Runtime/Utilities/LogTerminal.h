#pragma once
// Where the log goes when the player log cannot be used. A player log that is
// another running player's makes this player log beside it under its process
// ID ("Player-<pid>.log"); one that cannot be written at all (no state
// folder, a file where a folder should be) sends the lines to standard error
// (OpenConsole then never answers null). A "-logfile" that cannot be opened is
// named on standard error with the console used instead. Each is said once.

#include <string>

// Writes the text to standard error as the process started with it (the
// terminal) once the log has taken standard error over; before that the
// log's own lines reach it, and this writes nothing.
void SayOnTerminal(const std::string& text);

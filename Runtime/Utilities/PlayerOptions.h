#pragma once
// The options the player itself reads, in one table: what -help prints and
// what the start-up checks the command line against. A game's scripts may
// read options of their own; those are only named, never refused.

#include <string>
#include <vector>

struct PlayerOption
{
    const char* name;  // without the leading "-"
    const char* value; // what follows it, or empty
    const char* what;
};

const std::vector<PlayerOption>& GetPlayerOptions();

// Whether the arguments (program path first) ask for the option table: -h, -help or --help.
bool AsksForPlayerHelp(int argc, const char* const* argv);
// The table, one line per option, then the sample game's options.
std::string PlayerHelpText();
// The arguments that begin with "-" and are no option of the player; the values
// after them are not looked at.
std::vector<std::string> ArgumentsThePlayerDoesNotRead(const std::vector<std::string>& arguments);

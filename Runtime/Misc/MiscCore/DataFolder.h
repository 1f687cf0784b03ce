#pragma once
// Where the game's data is: the player's start-up and the script host (for the
// development-tool connection) both ask.

#include <string>
#include <vector>

// The name of the main data file, the same for every caller.
extern const char* const kMainDataFileName; // "mainData"

// The data folder, computed on the first call and returned unchanged after:
// "Contents/Data" below the application folder when it holds "mainData", else
// "Data" beside the executable when it does; empty when neither.
std::string SelectDataFolder();
// The same choice below `applicationFolder`, computed afresh (no caching).
std::string SelectDataFolderIn(const std::string& applicationFolder);
// The two folders the choice looks in, in its order.
std::vector<std::string> DataFolderCandidates(const std::string& applicationFolder);

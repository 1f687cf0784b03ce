#pragma once
// The user's base folders on this system, in place of the home-folder
// "Library" folders: "Library/Logs" is the XDG state folder, "Application
// Support" the data folder, "Caches" the cache folder, preferences the config
// folder. Each is the XDG variable when it holds an absolute path, else its
// default below $HOME, else empty (no home folder).

#include <string>

std::string GetHomeFolder();
std::string GetUserStateFolder();  // $XDG_STATE_HOME or ~/.local/state
std::string GetUserDataFolder();   // $XDG_DATA_HOME or ~/.local/share
std::string GetUserCacheFolder();  // $XDG_CACHE_HOME or ~/.cache
std::string GetUserConfigFolder(); // $XDG_CONFIG_HOME or ~/.config
// $TMPDIR, else "/tmp".
std::string GetTemporaryFolder();

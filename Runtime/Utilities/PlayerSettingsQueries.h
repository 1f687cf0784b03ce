#pragma once
// What the core services ask of the player settings and the player's data
// folder. Those live in a higher layer, which fills these queries once the
// settings manager exists; until then every query answers "no player settings
// yet" (and the data folder is empty). Set on the main thread; read from any.

#include <string>

struct PlayerSettingsQueries
{
    // Whether the player settings manager exists yet.
    bool (*exists)() = nullptr;
    // The settings' "usePlayerLog", "companyName" and "productName".
    bool (*usePlayerLog)() = nullptr;
    std::string (*companyName)() = nullptr;
    std::string (*productName)() = nullptr;
    // The player's data folder, empty when there is none.
    std::string (*selectDataFolder)() = nullptr;
};

// Replaces the queries; a default-constructed set puts back "no settings yet".
void SetPlayerSettingsQueries(const PlayerSettingsQueries& queries);

bool PlayerSettingsExist();
bool PlayerSettingsUsePlayerLog();
std::string PlayerSettingsCompanyName();
std::string PlayerSettingsProductName();
std::string PlayerDataFolder();

#include "Runtime/Utilities/PlayerSettingsQueries.h"

#include <atomic>

namespace
{
// Each pointer is atomic on its own: a logging worker may read while the main
// thread installs them. The exists query is stored last and cleared first.
std::atomic<bool (*)()> gExists{nullptr};
std::atomic<bool (*)()> gUsePlayerLog{nullptr};
std::atomic<std::string (*)()> gCompanyName{nullptr};
std::atomic<std::string (*)()> gProductName{nullptr};
std::atomic<std::string (*)()> gSelectDataFolder{nullptr};

std::string Call(const std::atomic<std::string (*)()>& query)
{
    std::string (*fn)() = query.load(std::memory_order_acquire);
    return fn ? fn() : std::string();
}
} // namespace

void SetPlayerSettingsQueries(const PlayerSettingsQueries& q)
{
    gExists.store(nullptr, std::memory_order_release);
    gUsePlayerLog.store(q.usePlayerLog, std::memory_order_release);
    gCompanyName.store(q.companyName, std::memory_order_release);
    gProductName.store(q.productName, std::memory_order_release);
    gSelectDataFolder.store(q.selectDataFolder, std::memory_order_release);
    gExists.store(q.exists, std::memory_order_release);
}

bool PlayerSettingsExist()
{
    bool (*fn)() = gExists.load(std::memory_order_acquire);
    return fn && fn();
}

bool PlayerSettingsUsePlayerLog()
{
    bool (*fn)() = gUsePlayerLog.load(std::memory_order_acquire);
    return fn && fn();
}

std::string PlayerSettingsCompanyName() { return Call(gCompanyName); }
std::string PlayerSettingsProductName() { return Call(gProductName); }
std::string PlayerDataFolder() { return Call(gSelectDataFolder); }

#pragma once
// What the object model reads of the player's clock: the time of the pass that
// is running and the frame count. The time manager installs itself here; until
// one does, the clock stands at 0 in frame 0. Main thread only.

class ITimeManager
{
public:
    virtual ~ITimeManager() {}
    // Seconds: the game time of the running pass (the fixed step's time inside
    // fixed steps, the frame's time otherwise).
    virtual double GetCurTime() const = 0;
    virtual int GetFrameCount() const = 0;
};

namespace time_manager_detail
{
inline ITimeManager*& Slot()
{
    static ITimeManager* timeManager = nullptr;
    return timeManager;
}
} // namespace time_manager_detail

// Null when no time manager is installed.
inline ITimeManager* GetITimeManager() { return time_manager_detail::Slot(); }
inline void SetITimeManager(ITimeManager* timeManager) { time_manager_detail::Slot() = timeManager; }

inline double GetCurTimeOrZero()
{
    ITimeManager* timeManager = GetITimeManager();
    return timeManager ? timeManager->GetCurTime() : 0.0;
}

inline int GetFrameCountOrZero()
{
    ITimeManager* timeManager = GetITimeManager();
    return timeManager ? timeManager->GetFrameCount() : 0;
}

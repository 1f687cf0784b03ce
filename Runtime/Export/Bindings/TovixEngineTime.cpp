// Internal calls of TovixEngine.Time: the time manager's clocks, read as
// floats at the moment of the call, and its settable steps and scale. Before
// a level has installed the manager, setters do nothing and getters read what
// a fresh manager holds.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
// The value of the manager's getter, or a fresh manager's.
template<class Value, class Getter>
Value Read(Getter getter, Value fresh)
{
    // The pointer is fetched on every call and never kept, so a manager installed between two
    // reads is seen by the second.
    const TimeManager* manager = GetTimeManagerPtr();
    // The getter runs only when there is a manager. Value(...) converts its result explicitly, so
    // a wider clock is narrowed here and both arms have one type. A float has 24 significant bits:
    // from 131072 up to 262144 its values lie 1/64 apart, so late readings are coarser than early
    // ones.
    return manager != nullptr ? Value(getter(*manager)) : fresh;
}

float Time_Get_Custom_PropTime()
{
    // The main-thread rule comes before the manager is touched. The string is the managed member's
    // name, as in the table below.
    TOVIX_BINDING_MAIN_THREAD("get_time");
    return Read<float>([](const TimeManager& time) { return time.GetCurTime(); }, 0.0f);
}

float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    TOVIX_BINDING_MAIN_THREAD("get_timeSinceLevelLoad");
    return Read<float>([](const TimeManager& time) { return time.GetTimeSinceLevelLoad(); }, 0.0f);
}

// Without a manager this gives the default fixed step, not zero; get_unscaledDeltaTime falls back
// to zero instead.
float Time_Get_Custom_PropDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_deltaTime");
    return Read<float>([](const TimeManager& time) { return time.GetDeltaTime(); }, TimeManager::kDefaultFixedDeltaTime);
}

float Time_Get_Custom_PropFixedTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_fixedTime");
    return Read<float>([](const TimeManager& time) { return time.GetFixedTime(); }, 0.0f);
}

// Reads the manager's realtime at the start of the frame, not the GetRealtime() clock that
// get_realtimeSinceStartup reads.
float Time_Get_Custom_PropUnscaledTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_unscaledTime");
    return Read<float>([](const TimeManager& time) { return time.GetRealtimeStartOfFrame(); }, 0.0f);
}

float Time_Get_Custom_PropUnscaledDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_unscaledDeltaTime");
    return Read<float>([](const TimeManager& time) { return time.GetUnscaledDeltaTime(); }, 0.0f);
}

float Time_Get_Custom_PropFixedDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_fixedDeltaTime");
    return Read<float>([](const TimeManager& time) { return time.GetFixedDeltaTime(); }, TimeManager::kDefaultFixedDeltaTime);
}

// The value is passed on as given; whatever limits apply are the manager's own.
void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_fixedDeltaTime");
    // Without a manager the value is dropped, not remembered: set 0.01 now, and get_fixedDeltaTime
    // still answers the default step.
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetFixedDeltaTime(value);
}

float Time_Get_Custom_PropMaximumDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_maximumDeltaTime");
    return Read<float>([](const TimeManager& time) { return time.GetMaximumDeltaTime(); }, TimeManager::kDefaultMaximumDeltaTime);
}

void Time_Set_Custom_PropMaximumDeltaTime(float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_maximumDeltaTime");
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetMaximumDeltaTime(value);
}

float Time_Get_Custom_PropSmoothDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_smoothDeltaTime");
    return Read<float>([](const TimeManager& time) { return time.GetSmoothDeltaTime(); }, TimeManager::kDefaultFixedDeltaTime);
}

// The fallback is 1, the scale that leaves time unchanged, where most counters and clocks here
// fall back to 0.
float Time_Get_Custom_PropTimeScale()
{
    TOVIX_BINDING_MAIN_THREAD("get_timeScale");
    return Read<float>([](const TimeManager& time) { return time.GetTimeScale(); }, 1.0f);
}

void Time_Set_Custom_PropTimeScale(float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_timeScale");
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetTimeScale(value);
}

int Time_Get_Custom_PropFrameCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_frameCount");
    return Read<int>([](const TimeManager& time) { return time.GetFrameCount(); }, 0);
}

// A counter of its own in the manager, separate from the one get_frameCount reads.
int Time_Get_Custom_PropRenderedFrameCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_renderedFrameCount");
    return Read<int>([](const TimeManager& time) { return time.GetRenderFrameCount(); }, 0);
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    TOVIX_BINDING_MAIN_THREAD("get_realtimeSinceStartup");
    // Does not go through Read, which hands its getter a const manager; here GetRealtime is called
    // through a non-const pointer.
    TimeManager* manager = GetTimeManagerPtr();
    return manager != nullptr ? float(manager->GetRealtime()) : 0.0f;
}

int Time_Get_Custom_PropCaptureFramerate()
{
    TOVIX_BINDING_MAIN_THREAD("get_captureFramerate");
    return Read<int>([](const TimeManager& time) { return time.GetCaptureFramerate(); }, 0);
}

void Time_Set_Custom_PropCaptureFramerate(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_captureFramerate");
    if (TimeManager* manager = GetTimeManagerPtr())
        manager->SetCaptureFramerate(value);
}

// One row for each call: the managed name and the function that answers it. Each row but the last
// ends in a backslash, so a row added at the end needs one put on the row before it. A // comment
// between rows would swallow the rows after it, because lines are joined before comments are
// removed.
#define TOVIX_TIME_ICALLS(X)                                                                \
    X("TovixEngine.Time::get_time", Time_Get_Custom_PropTime)                               \
    X("TovixEngine.Time::get_timeSinceLevelLoad", Time_Get_Custom_PropTimeSinceLevelLoad)   \
    X("TovixEngine.Time::get_deltaTime", Time_Get_Custom_PropDeltaTime)                     \
    X("TovixEngine.Time::get_fixedTime", Time_Get_Custom_PropFixedTime)                     \
    X("TovixEngine.Time::get_unscaledTime", Time_Get_Custom_PropUnscaledTime)               \
    X("TovixEngine.Time::get_unscaledDeltaTime", Time_Get_Custom_PropUnscaledDeltaTime)     \
    X("TovixEngine.Time::get_fixedDeltaTime", Time_Get_Custom_PropFixedDeltaTime)           \
    X("TovixEngine.Time::set_fixedDeltaTime", Time_Set_Custom_PropFixedDeltaTime)           \
    X("TovixEngine.Time::get_maximumDeltaTime", Time_Get_Custom_PropMaximumDeltaTime)       \
    X("TovixEngine.Time::set_maximumDeltaTime", Time_Set_Custom_PropMaximumDeltaTime)       \
    X("TovixEngine.Time::get_smoothDeltaTime", Time_Get_Custom_PropSmoothDeltaTime)         \
    X("TovixEngine.Time::get_timeScale", Time_Get_Custom_PropTimeScale)                     \
    X("TovixEngine.Time::set_timeScale", Time_Set_Custom_PropTimeScale)                     \
    X("TovixEngine.Time::get_frameCount", Time_Get_Custom_PropFrameCount)                   \
    X("TovixEngine.Time::get_renderedFrameCount", Time_Get_Custom_PropRenderedFrameCount)   \
    X("TovixEngine.Time::get_realtimeSinceStartup", Time_Get_Custom_PropRealtimeSinceStartup) \
    X("TovixEngine.Time::get_captureFramerate", Time_Get_Custom_PropCaptureFramerate)       \
    X("TovixEngine.Time::set_captureFramerate", Time_Set_Custom_PropCaptureFramerate)

// Has to stand after the functions and inside the namespace that hides them. The first argument
// reappears in the name RegisterTovixEngineTimeTable called below, so the two change together.
TOVIX_ICALL_TABLES(TovixEngineTime, TOVIX_TIME_ICALLS)
} // namespace

// Outside the unnamed namespace, so that other source files can link to it.
void ExportTovixEngineTime()
{
    RegisterTovixEngineTimeTable();
}

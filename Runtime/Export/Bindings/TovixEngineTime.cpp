// Internal calls of TovixEngine.Time: the time manager's clocks, read as
// floats at the moment of the call, and its settable steps and scale.
#include "Runtime/Export/BindingFrame.h"
#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/Export/RegisterAllInternalCalls.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
float Time_Get_Custom_PropTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_time");
    return float(GetTimeManager().GetCurTime());
}

float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    TOVIX_BINDING_MAIN_THREAD("get_timeSinceLevelLoad");
    return float(GetTimeManager().GetTimeSinceLevelLoad());
}

float Time_Get_Custom_PropDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_deltaTime");
    return GetTimeManager().GetDeltaTime();
}

float Time_Get_Custom_PropFixedTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_fixedTime");
    return float(GetTimeManager().GetFixedTime());
}

float Time_Get_Custom_PropUnscaledTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_unscaledTime");
    return float(GetTimeManager().GetRealtimeStartOfFrame());
}

float Time_Get_Custom_PropUnscaledDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_unscaledDeltaTime");
    return float(GetTimeManager().GetUnscaledDeltaTime());
}

float Time_Get_Custom_PropFixedDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_fixedDeltaTime");
    return GetTimeManager().GetFixedDeltaTime();
}

void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_fixedDeltaTime");
    GetTimeManager().SetFixedDeltaTime(value);
}

float Time_Get_Custom_PropMaximumDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_maximumDeltaTime");
    return GetTimeManager().GetMaximumDeltaTime();
}

void Time_Set_Custom_PropMaximumDeltaTime(float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_maximumDeltaTime");
    GetTimeManager().SetMaximumDeltaTime(value);
}

float Time_Get_Custom_PropSmoothDeltaTime()
{
    TOVIX_BINDING_MAIN_THREAD("get_smoothDeltaTime");
    return GetTimeManager().GetSmoothDeltaTime();
}

float Time_Get_Custom_PropTimeScale()
{
    TOVIX_BINDING_MAIN_THREAD("get_timeScale");
    return GetTimeManager().GetTimeScale();
}

void Time_Set_Custom_PropTimeScale(float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_timeScale");
    GetTimeManager().SetTimeScale(value);
}

int Time_Get_Custom_PropFrameCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_frameCount");
    return GetTimeManager().GetFrameCount();
}

int Time_Get_Custom_PropRenderedFrameCount()
{
    TOVIX_BINDING_MAIN_THREAD("get_renderedFrameCount");
    return GetTimeManager().GetRenderFrameCount();
}

float Time_Get_Custom_PropRealtimeSinceStartup()
{
    TOVIX_BINDING_MAIN_THREAD("get_realtimeSinceStartup");
    return float(GetTimeManager().GetRealtime());
}

int Time_Get_Custom_PropCaptureFramerate()
{
    TOVIX_BINDING_MAIN_THREAD("get_captureFramerate");
    return GetTimeManager().GetCaptureFramerate();
}

void Time_Set_Custom_PropCaptureFramerate(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_captureFramerate");
    GetTimeManager().SetCaptureFramerate(value);
}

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

TOVIX_ICALL_TABLES(TovixEngineTime, TOVIX_TIME_ICALLS)
} // namespace

void ExportTovixEngineTime()
{
    RegisterTovixEngineTimeTable();
}

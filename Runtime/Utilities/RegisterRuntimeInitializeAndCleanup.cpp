#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Constant-initialised before any static constructor runs, so registrations
// from other translation units never see it uninitialised.
constinit OrderedCallbackTable gCallbacks;
} // namespace

bool OrderedCallbackTable::Add(OrderedCallback::CallbackFunction* initialize, OrderedCallback::CallbackFunction* cleanup, int order)
{
    if (m_Count >= kMaxCallbacks)
    {
        char message[128];
        std::snprintf(message, sizeof(message),
                      "Too many runtime initialize and cleanup callbacks (at most %d); this one is ignored", (int)kMaxCallbacks);
        ErrorString(message);
        return false;
    }
    m_Callbacks[m_Count].order = order;
    m_Callbacks[m_Count].initialize = initialize;
    m_Callbacks[m_Count].cleanup = cleanup;
    ++m_Count;
    return true;
}

void OrderedCallbackTable::ExecuteInitializations()
{
    if (m_Count == 0)
        return;
    // Stable, so callbacks of equal order run in registration order.
    std::stable_sort(m_Callbacks, m_Callbacks + m_Count);
    // An initialisation may register more callbacks: the count is read anew.
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Callbacks[i].initialize != nullptr)
            m_Callbacks[i].initialize();
    }
}

void OrderedCallbackTable::ExecuteCleanup()
{
    for (int i = m_Count - 1; i >= 0; --i)
    {
        if (m_Callbacks[i].cleanup != nullptr)
            m_Callbacks[i].cleanup();
    }
}

RegisterRuntimeInitializeAndCleanup::RegisterRuntimeInitializeAndCleanup(CallbackFunction* initialize, CallbackFunction* cleanup, int order)
{
    gCallbacks.Add(initialize, cleanup, order);
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    gCallbacks.ExecuteInitializations();
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    gCallbacks.ExecuteCleanup();
}

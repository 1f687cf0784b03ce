/*
 * Keeps callbacks in a fixed array where null marks a free slot, and builds the engine-wide set on
 * first use. Unregistering leaves gaps that later registrations fill, so call order can differ
 * from registration order.
 */
#include "Runtime/Core/Callbacks/CallbackArray.h"

void CallbackArray::Register(FunctionType* function)
{
    for (FunctionType*& slot : m_Callbacks)
    {
        if (slot == nullptr)
        {
            slot = function;
            return;
        }
    }
}

void CallbackArray::Unregister(FunctionType* function)
{
    for (FunctionType*& slot : m_Callbacks)
        if (slot == function)
            slot = nullptr;
}

void CallbackArray::Invoke()
{
    for (FunctionType* slot : m_Callbacks)
        if (slot != nullptr)
            slot();
}

GlobalCallbacks& GlobalCallbacks::Get()
{
    static GlobalCallbacks callbacks;
    return callbacks;
}

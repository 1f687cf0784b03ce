#pragma once
// Process-wide set-up and tear-down callbacks of engine modules.
//
// A module declares one static RegisterRuntimeInitializeAndCleanup object; its
// constructor only appends the pair to a fixed table. Runtime start-up calls
// ExecuteInitializations once (after the memory manager exists), shutdown calls
// ExecuteCleanup once as its last step. Initialisations run by ascending order
// value, equal values in registration order; clean-ups run in the exact reverse
// of the order the initialisations ran.

struct OrderedCallback
{
    typedef void CallbackFunction();

    int order;
    CallbackFunction* initialize; // may be null
    CallbackFunction* cleanup;    // may be null

    bool operator<(const OrderedCallback& other) const { return order < other.order; }
};

// The table behind the registry, usable on its own (tests use private ones).
// Constant-initialised, so registering from static initialisers is safe in any
// order.
class OrderedCallbackTable
{
public:
    enum { kMaxCallbacks = 40 };

    // False (with an error) when the table is full.
    bool Add(OrderedCallback::CallbackFunction* initialize, OrderedCallback::CallbackFunction* cleanup, int order);
    void ExecuteInitializations();
    void ExecuteCleanup();
    int GetCount() const { return m_Count; }

private:
    OrderedCallback m_Callbacks[kMaxCallbacks] = {};
    int m_Count = 0;
};

class RegisterRuntimeInitializeAndCleanup
{
public:
    typedef OrderedCallback::CallbackFunction CallbackFunction;

    RegisterRuntimeInitializeAndCleanup(CallbackFunction* initialize, CallbackFunction* cleanup, int order = 0);

    static void ExecuteInitializations();
    static void ExecuteCleanup();
};

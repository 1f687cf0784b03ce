#pragma once
// Six slots of plain callbacks for an engine-wide moment. A seventh
// registration is dropped. Main thread only.

class CallbackArray
{
public:
    typedef void FunctionType();
    enum { kMaxCallback = 6 };

    // The first free slot takes it; the same function may be registered twice.
    void Register(FunctionType* function);
    // Clears every slot holding the function.
    void Unregister(FunctionType* function);
    // Calls the filled slots in slot order.
    void Invoke();

    FunctionType* GetSlot(int index) const { return m_Callbacks[index]; }

private:
    FunctionType* m_Callbacks[kMaxCallback] = {};
};

// The engine-wide moments modules hook into; slots 3, 4, 6 and 7 are unused.
struct GlobalCallbacks
{
    CallbackArray levelLoadFinished;
    CallbackArray scriptDomainReloaded;
    CallbackArray didUnloadScene;
    CallbackArray unused3;
    CallbackArray unused4;
    CallbackArray initializedEngineGraphics;
    CallbackArray unused6;
    CallbackArray unused7;

    static GlobalCallbacks& Get();
};

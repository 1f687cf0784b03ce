#pragma once
// The 2D physics module's interface, installed by its manager. Null when the
// module is absent; main thread.

struct Physics2DStats;
class Collision2D;
struct _MonoObject;
typedef _MonoObject* ScriptingObjectPtr;

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    virtual void FixedUpdate() = 0;
    virtual void DynamicUpdate() = 0;
    virtual void GetProfilerStats(Physics2DStats& stats) = 0;
    // The managed object a script's 2D collision handler receives for a contact.
    virtual ScriptingObjectPtr ConvertCollision2DToScripting(Collision2D* collision) = 0;
};

// Null until the 2D physics manager installs itself; not owned.
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics);

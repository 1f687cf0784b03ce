#pragma once
// The 2D physics module's interface, installed by its manager. Null when the
// module is absent; main thread.

struct Physics2DStats;

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    virtual void FixedUpdate() = 0;
    virtual void DynamicUpdate() = 0;
    virtual void GetProfilerStats(Physics2DStats& stats) = 0;
};

// Null until the 2D physics manager installs itself; not owned.
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics);

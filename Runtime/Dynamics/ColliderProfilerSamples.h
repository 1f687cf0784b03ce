#pragma once
// The profiler samples of collider changes. Static shapes are the expensive
// kind for the kit (it rebuilds its static structures later), so their
// creation, moves and resizes are flagged as warnings.
#include "Runtime/Profiler/Profiler.h"

extern ProfilerInformation gDynamicColliderCreate;
extern ProfilerInformation gStaticColliderCreate;
extern ProfilerInformation gStaticColliderMove;
extern ProfilerInformation gStaticColliderModify;

// Brackets the resize of a shape in the modify sample when the shape is static.
class StaticModifySample
{
public:
    explicit StaticModifySample(bool isStatic) : m_Open(isStatic)
    {
        if (m_Open)
            profiler_begin(&gStaticColliderModify, nullptr);
    }
    ~StaticModifySample()
    {
        if (m_Open)
            profiler_end();
    }
    StaticModifySample(const StaticModifySample&) = delete;
    StaticModifySample& operator=(const StaticModifySample&) = delete;

private:
    bool m_Open;
};

/*
 * Connects the 2D physics module to the engine through two routes: a pair of callbacks given to
 * the module registry, one for classes and one for script bindings, and a function pointer that
 * the profiler uses to collect statistics. Registration sets up both routes and cleanup takes them
 * down in reverse order.
 */
#include "Runtime/Physics2D/Physics2DModuleRegistration.h"

#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Profiler/ProfilerStatsProviders.h"


void RegisterPhysics2DClasses()
{
    // Each only records its class's callbacks; bases register on demand.
    RegisterClass_Physics2DSettings();
    RegisterClass_Rigidbody2D();
    RegisterClass_Collider2D();
    RegisterClass_CircleCollider2D();
    RegisterClass_PolygonCollider2D();
    RegisterClass_PolygonColliderBase2D();
    RegisterClass_BoxCollider2D();
    RegisterClass_EdgeCollider2D();
    RegisterClass_Joint2D();
    RegisterClass_AnchoredJoint2D();
    RegisterClass_SpringJoint2D();
    RegisterClass_DistanceJoint2D();
    RegisterClass_HingeJoint2D();
    RegisterClass_SliderJoint2D();
    RegisterClass_WheelJoint2D();
    RegisterClass_PhysicsMaterial2D();
}

void RegisterPhysics2DICallModule()
{
    ExportPhysics2DBindings();
}

// The interface is there only while a 2D world's manager exists.
static void CollectPhysics2DProfilerStats(Physics2DStats& stats)
{
    if (IPhysics2D* physics = GetIPhysics2D())
        physics->GetProfilerStats(stats);
}

void RegisterModule_Physics2D()
{
    RegisterModuleFunctions(&RegisterPhysics2DClasses, &RegisterPhysics2DICallModule);
    GetProfilerStatsProviders().physics2D = &CollectPhysics2DProfilerStats;
}

void CleanupModule_Physics2D()
{
    // Cleared before the module's functions are unregistered, so the profiler no longer holds a
    // pointer into this module.
    GetProfilerStatsProviders().physics2D = nullptr;
    // Must name the same two functions that RegisterModule_Physics2D passed.
    UnregisterModuleFunctions(&RegisterPhysics2DClasses, &RegisterPhysics2DICallModule);
}

// Internal calls of TovixEngine.NavMeshObstacle: its stored settings and the
// setters that keep the crowd and the carving system up to date.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/NavMesh/ScriptBindings/NavMeshBindingSupport.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"

namespace
{
// Gives script access to a native obstacle's size, velocity and carving settings. Every call
// checks for the main thread, unwraps the script object and raises if there is no native obstacle,
// then makes one call on it. No state is kept here: values are read from the obstacle each time,
// and setters go through its methods so that it can react to the change. Registration works
// through the macro table at the end.
typedef ReadOnlyScriptingObjectOfType<NavMeshObstacle> ObstacleArg;

// The cast to Type converts the native result to what script expects, such as bool to
// ScriptingBool for carving.
#define TOVIX_OBSTACLE_GET(name, Type, expression)               \
    Type NavMeshObstacle_Get_Custom_Prop_##name(ObstacleArg self) \
    {                                                            \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                 \
        return Type(GetRefOrRaise(self).expression);             \
    }
// For height this builds NavMeshObstacle_Set_Custom_Prop_height, which calls
// SetHeight(float(value)).
#define TOVIX_OBSTACLE_SET(name, Type, Argument, operation)                \
    void NavMeshObstacle_Set_Custom_Prop_##name(ObstacleArg self, Type value) \
    {                                                                      \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                           \
        GetRefOrRaise(self).operation(Argument(value));                    \
    }
// The names used here are pasted into function names that the call table repeats, so renaming one
// means changing both.
TOVIX_OBSTACLE_GET(height, float, GetHeight())
TOVIX_OBSTACLE_SET(height, float, float, SetHeight)
TOVIX_OBSTACLE_GET(radius, float, GetRadius())
TOVIX_OBSTACLE_SET(radius, float, float, SetRadius)
TOVIX_OBSTACLE_GET(carving, ScriptingBool, GetCarving())
TOVIX_OBSTACLE_SET(carving, ScriptingBool, bool, SetCarving)
TOVIX_OBSTACLE_GET(carvingMoveThreshold, float, GetMoveThreshold())
// The carving system squares the threshold against each move: NaN would never
// trigger a re-carve, so it is refused and the old threshold kept.
void NavMeshObstacle_Set_Custom_Prop_carvingMoveThreshold(ObstacleArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_carvingMoveThreshold");
    NavMeshObstacle& obstacle = GetRefOrRaise(self);
    // Runs after the obstacle is resolved, so a missing obstacle is reported before a bad value.
    RequireFinite("NavMeshObstacle.carvingMoveThreshold", value);
    obstacle.SetMoveThreshold(value);
}
#undef TOVIX_OBSTACLE_SET
#undef TOVIX_OBSTACLE_GET

// The vector travels by reference instead of as a return value. If the obstacle is missing, the
// raise comes before the assignment and the caller's vector is unchanged.
void NavMeshObstacle_CUSTOM_INTERNAL_get_velocity(ObstacleArg self, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_velocity");
    value = GetRefOrRaise(self).GetVelocity();
}

void NavMeshObstacle_CUSTOM_INTERNAL_set_velocity(ObstacleArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_velocity");
    GetRefOrRaise(self).SetVelocity(value);
}

// The strings must equal the script-side names exactly, including the INTERNAL_ prefix on the
// velocity pair.
#define TOVIX_OBSTACLE_CALLS(X)                                                                                  \
    X("TovixEngine.NavMeshObstacle::get_height", NavMeshObstacle_Get_Custom_Prop_height)                         \
    X("TovixEngine.NavMeshObstacle::set_height", NavMeshObstacle_Set_Custom_Prop_height)                         \
    X("TovixEngine.NavMeshObstacle::get_radius", NavMeshObstacle_Get_Custom_Prop_radius)                         \
    X("TovixEngine.NavMeshObstacle::set_radius", NavMeshObstacle_Set_Custom_Prop_radius)                         \
    X("TovixEngine.NavMeshObstacle::INTERNAL_get_velocity", NavMeshObstacle_CUSTOM_INTERNAL_get_velocity)        \
    X("TovixEngine.NavMeshObstacle::INTERNAL_set_velocity", NavMeshObstacle_CUSTOM_INTERNAL_set_velocity)        \
    X("TovixEngine.NavMeshObstacle::get_carving", NavMeshObstacle_Get_Custom_Prop_carving)                       \
    X("TovixEngine.NavMeshObstacle::set_carving", NavMeshObstacle_Set_Custom_Prop_carving)                       \
    X("TovixEngine.NavMeshObstacle::get_carvingMoveThreshold", NavMeshObstacle_Get_Custom_Prop_carvingMoveThreshold) \
    X("TovixEngine.NavMeshObstacle::set_carvingMoveThreshold", NavMeshObstacle_Set_Custom_Prop_carvingMoveThreshold)

TOVIX_ICALL_TABLES(NavMeshObstacle, TOVIX_OBSTACLE_CALLS)
#undef TOVIX_OBSTACLE_CALLS
} // namespace

// Has to run before script touches an obstacle property, since the runtime looks these calls up by
// name.
void ExportNavMeshObstacleBindings()
{
    RegisterNavMeshObstacleTable();
}

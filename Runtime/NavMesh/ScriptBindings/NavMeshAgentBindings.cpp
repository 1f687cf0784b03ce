// Internal calls of TovixEngine.NavMeshAgent: thin forwards to the agent
// component. Getters marked "stored" read the field without an operation.
// Points from scripts that are not finite are refused by the agent itself;
// non-finite floats raise ArgumentException here.
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Math/FiniteChecks.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/ScriptBindings/NavMeshBindingSupport.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"

namespace
{
// Two kinds of script argument: an agent is resolved to its component, while a path object carries
// a pointer to a native NavMeshPath. The path object and the pointer inside it can each be null,
// so the methods below treat them separately.
typedef ReadOnlyScriptingObjectOfType<NavMeshAgent> AgentArg;
typedef ScriptingObjectWithIntPtrField<NavMeshPath> PathArg;

// Each binding reaches the component through this function. GetRefOrRaise raises a script
// exception when there is no agent behind self, so callers use the reference without a null test.
// Where a binding also checks an argument, the place of this call decides which of the two errors
// a script sees first.
NavMeshAgent& Agent(AgentArg self)
{
    return GetRefOrRaise(self);
}

// ---- Properties

#define TOVIX_AGENT_VECTOR_GET(name, operation)                                      \
    void NavMeshAgent_CUSTOM_INTERNAL_get_##name(AgentArg self, Vector3f& value)     \
    {                                                                                \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_" #name);                            \
        value = Agent(self).operation();                                             \
    }
// Passes the vector on without a check, as the agent refuses non-finite points itself. Whatever
// the operation returns is dropped, so a script gets no sign of a refusal.
#define TOVIX_AGENT_VECTOR_SET(name, operation)                                      \
    void NavMeshAgent_CUSTOM_INTERNAL_set_##name(AgentArg self, const Vector3f& value) \
    {                                                                                \
        TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_" #name);                            \
        Agent(self).operation(value);                                                \
    }
// The expression is pasted straight after "Agent(self).", so it must start with a member of the
// agent and may go on from there. For updatePosition the result is
// ScriptingBool(Agent(self).GetStateBits() & NavMeshAgent::kUpdatePosition ? 1 : 0). Since & binds
// tighter than ?:, the bit is masked first and any non-zero result becomes 1.
#define TOVIX_AGENT_GET(name, Type, expression)                  \
    Type NavMeshAgent_Get_Custom_Prop_##name(AgentArg self)       \
    {                                                            \
        TOVIX_BINDING_MAIN_THREAD("get_" #name);                 \
        return Type(Agent(self).expression);                     \
    }
// Type is what the script sends and Argument what the agent is given. A ScriptingBool converted to
// bool makes every non-zero value true, and a walkableMask of -1 converted to std::uint32_t
// becomes 0xFFFFFFFF, with all 32 layer bits set.
#define TOVIX_AGENT_SET(name, Type, Argument, operation)              \
    void NavMeshAgent_Set_Custom_Prop_##name(AgentArg self, Type value) \
    {                                                                 \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                      \
        Agent(self).operation(Argument(value));                       \
    }

// Floats from scripts: NaN and infinities are refused, the old value kept.
#define TOVIX_AGENT_FLOAT_SET(name, operation)                         \
    void NavMeshAgent_Set_Custom_Prop_##name(AgentArg self, float value) \
    {                                                                  \
        TOVIX_BINDING_MAIN_THREAD("set_" #name);                       \
        RequireFinite("NavMeshAgent." #name, value);                   \
        Agent(self).operation(value);                                  \
    }

// Each line below expands to a whole function whose name is built from the property.
// TOVIX_AGENT_VECTOR_GET(destination, ...) makes NavMeshAgent_CUSTOM_INTERNAL_get_destination, and
// TOVIX_AGENT_CALLS names that function in full. Renaming a property here therefore means changing
// its row in the list as well.
TOVIX_AGENT_VECTOR_GET(destination, GetDestination)
void NavMeshAgent_CUSTOM_INTERNAL_set_destination(AgentArg self, const Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_destination");
    // SetDestination returns a success flag, which a property setter has no way to hand back.
    // Scripts that need it use the SetDestination method, bound further down.
    Agent(self).SetDestination(value);
}
// A property with only a GET line, such as remainingDistance or hasPath, is read-only for scripts.
// The float setters test the value before they look up the agent, so NaN raises ArgumentException
// even when the agent is missing too.
TOVIX_AGENT_GET(stoppingDistance, float, GetStoppingDistance())
TOVIX_AGENT_FLOAT_SET(stoppingDistance, SetStoppingDistance)
TOVIX_AGENT_VECTOR_GET(velocity, GetVelocity)
TOVIX_AGENT_VECTOR_SET(velocity, SetVelocity)
TOVIX_AGENT_VECTOR_GET(nextPosition, GetNextPosition)
TOVIX_AGENT_VECTOR_SET(nextPosition, SetInternalAgentPosition)
TOVIX_AGENT_VECTOR_GET(steeringTarget, GetNextCorner)
TOVIX_AGENT_VECTOR_GET(desiredVelocity, GetDesiredVelocity)
TOVIX_AGENT_GET(remainingDistance, float, GetRemainingDistance())
TOVIX_AGENT_GET(baseOffset, float, GetBaseOffset())
void NavMeshAgent_Set_Custom_Prop_baseOffset(AgentArg self, float value)
{
    TOVIX_BINDING_MAIN_THREAD("set_baseOffset");
    // Written out by hand because the offset has a limit besides being finite, which
    // TOVIX_AGENT_FLOAT_SET does not cover. The check precedes the setter, so a refused value
    // leaves the old offset in place.
    RequireFiniteWithin("NavMeshAgent.baseOffset", value, NavMeshAgent::kMaximumBaseOffset);
    Agent(self).SetBaseOffset(value);
}
// Flags cross to scripts as ScriptingBool, not bool, in both directions, so both sides agree on
// the size of the value.
TOVIX_AGENT_GET(isOnOffMeshLink, ScriptingBool, IsOnOffMeshLink())
TOVIX_AGENT_GET(autoTraverseOffMeshLink, ScriptingBool, GetAutoTraverseOffMeshLink())
TOVIX_AGENT_SET(autoTraverseOffMeshLink, ScriptingBool, bool, SetAutoTraverseOffMeshLink)
TOVIX_AGENT_GET(autoBraking, ScriptingBool, GetAutoBraking())
TOVIX_AGENT_SET(autoBraking, ScriptingBool, bool, SetAutoBraking)
TOVIX_AGENT_GET(autoRepath, ScriptingBool, GetAutoRepath())
TOVIX_AGENT_SET(autoRepath, ScriptingBool, bool, SetAutoRepath)
TOVIX_AGENT_GET(hasPath, ScriptingBool, HasPath())
TOVIX_AGENT_GET(pathPending, ScriptingBool, PathPending())
TOVIX_AGENT_GET(isPathStale, ScriptingBool, IsPathStale())
TOVIX_AGENT_GET(pathStatus, int, GetPathStatus())
TOVIX_AGENT_VECTOR_GET(pathEndPosition, GetEndPositionOfCurrentPath)
TOVIX_AGENT_GET(walkableMask, int, GetWalkableMask())
TOVIX_AGENT_SET(walkableMask, int, std::uint32_t, SetWalkableMask)
TOVIX_AGENT_GET(speed, float, GetSpeed())
TOVIX_AGENT_FLOAT_SET(speed, SetSpeed)
TOVIX_AGENT_GET(angularSpeed, float, GetAngularSpeed())
TOVIX_AGENT_FLOAT_SET(angularSpeed, SetAngularSpeed)
TOVIX_AGENT_GET(acceleration, float, GetAcceleration())
TOVIX_AGENT_FLOAT_SET(acceleration, SetAcceleration)
TOVIX_AGENT_GET(updatePosition, ScriptingBool, GetStateBits() & NavMeshAgent::kUpdatePosition ? 1 : 0)
TOVIX_AGENT_SET(updatePosition, ScriptingBool, bool, SetUpdatePosition)
TOVIX_AGENT_GET(updateRotation, ScriptingBool, GetStateBits() & NavMeshAgent::kUpdateRotation ? 1 : 0)
TOVIX_AGENT_SET(updateRotation, ScriptingBool, bool, SetUpdateRotation)
TOVIX_AGENT_GET(radius, float, GetRadius())
TOVIX_AGENT_FLOAT_SET(radius, SetRadius)
TOVIX_AGENT_GET(height, float, GetHeight())
TOVIX_AGENT_FLOAT_SET(height, SetHeight)
TOVIX_AGENT_GET(obstacleAvoidanceType, int, GetObstacleAvoidanceType())
TOVIX_AGENT_SET(obstacleAvoidanceType, int, int, SetObstacleAvoidanceType)
TOVIX_AGENT_GET(avoidancePriority, int, GetAvoidancePriority())
TOVIX_AGENT_SET(avoidancePriority, int, int, SetAvoidancePriority)
#undef TOVIX_AGENT_FLOAT_SET
#undef TOVIX_AGENT_SET
#undef TOVIX_AGENT_GET
#undef TOVIX_AGENT_VECTOR_SET
#undef TOVIX_AGENT_VECTOR_GET

// ---- Methods

ScriptingBool NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination(AgentArg self, const Vector3f& target)
{
    // The main-thread macro opens each binding, before self or any other argument is used, and
    // takes the script-side member name as its text.
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_SetDestination");
    // Unlike the destination property, this reports whether the agent took the target, as 1 or 0.
    return Agent(self).SetDestination(target) ? 1 : 0;
}

void NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink(AgentArg self, ScriptingBool activated)
{
    TOVIX_BINDING_MAIN_THREAD("ActivateCurrentOffMeshLink");
    // Compared with 0 and not with 1, so any non-zero value from the script counts as true.
    Agent(self).ActivateCurrentOffMeshLink(activated != 0);
}

void NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal(AgentArg self, OffMeshLinkData& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetCurrentOffMeshLinkDataInternal");
    // The agent fills a local record, which is then copied out in one assignment. The script's
    // struct is overwritten whatever the agent reported, so earlier contents do not survive the
    // call.
    OffMeshLinkData data;
    Agent(self).GetCurrentOffMeshLinkData(&data);
    value = data;
}

void NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal(AgentArg self, OffMeshLinkData& value)
{
    TOVIX_BINDING_MAIN_THREAD("GetNextOffMeshLinkDataInternal");
    // Same copy-out as for the current link; only the agent's query differs.
    OffMeshLinkData data;
    Agent(self).GetNextOffMeshLinkData(&data);
    value = data;
}

void NavMeshAgent_CUSTOM_CompleteOffMeshLink(AgentArg self)
{
    TOVIX_BINDING_MAIN_THREAD("CompleteOffMeshLink");
    // No test is made here for whether the agent is on a link; that decision is left to the
    // component.
    Agent(self).CompleteOffMeshLink();
}

ScriptingBool NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp(AgentArg self, const Vector3f& position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Warp");
    // The result tells the script whether the agent accepted the position. Setting nextPosition
    // goes through SetInternalAgentPosition instead and reports nothing.
    return Agent(self).Warp(position) ? 1 : 0;
}

void NavMeshAgent_CUSTOM_INTERNAL_CALL_Move(AgentArg self, const Vector3f& offset)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Move");
    // The offset is forwarded as it came. With no return value, a script cannot tell from this
    // call that a non-finite offset was refused.
    Agent(self).Move(offset);
}

void NavMeshAgent_CUSTOM_Stop(AgentArg self, ScriptingBool stopUpdates)
{
    TOVIX_BINDING_MAIN_THREAD("Stop");
    Agent(self).Stop(stopUpdates != 0);
}

void NavMeshAgent_CUSTOM_Resume(AgentArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Resume");
    Agent(self).Resume();
}

void NavMeshAgent_CUSTOM_ResetPath(AgentArg self)
{
    TOVIX_BINDING_MAIN_THREAD("ResetPath");
    Agent(self).ResetPath();
}

ScriptingBool NavMeshAgent_CUSTOM_SetPath(AgentArg self, PathArg path)
{
    TOVIX_BINDING_MAIN_THREAD("SetPath");
    // The path is checked before the agent is looked up.
    Scripting::RaiseIfNull(path.GetScriptingObject());
    // The pointer is handed on as it is, even when null. CopyPathTo and CalculatePathInternal
    // differ here: they test it themselves before calling the agent.
    const NavMeshPath* native = path.GetPtr();
    return Agent(self).SetPath(native) ? 1 : 0;
}

void NavMeshAgent_CUSTOM_CopyPathTo(AgentArg self, PathArg path)
{
    TOVIX_BINDING_MAIN_THREAD("CopyPathTo");
    // A null path object raises, and so does a missing agent, in that order. A path object whose
    // native pointer is null raises nothing: the agent is still looked up, so a bad self is
    // reported, and then the copy is skipped and the script's path stays as it was.
    Scripting::RaiseIfNull(path.GetScriptingObject());
    NavMeshPath* native = path.GetPtr();
    NavMeshAgent& agent = Agent(self);
    if (native != nullptr)
        agent.CopyPath(native);
}

ScriptingBool NavMeshAgent_CUSTOM_FindClosestEdge(AgentArg self, NavMeshHit& hit)
{
    TOVIX_BINDING_MAIN_THREAD("FindClosestEdge");
    // The agent writes straight into the script's hit record, with no local copy in between.
    return Agent(self).DistanceToEdge(&hit) ? 1 : 0;
}

ScriptingBool NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast(AgentArg self, const Vector3f& target, NavMeshHit& hit)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Raycast");
    // Looked up before the target is tested, so a missing agent raises even when the target is not
    // finite.
    NavMeshAgent& agent = Agent(self);
    if (!IsFinite(target))
    {
        // The early return skips the agent's raycast, which would otherwise fill the record.
        // Invalidating it puts the position and distance at infinity, so a script that ignores the
        // result does not read an old hit as a new one.
        InvalidateNavMeshHit(hit);
        return 0;
    }
    return agent.Raycast(target, &hit) ? 1 : 0;
}

ScriptingBool NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal(AgentArg self, const Vector3f& target, PathArg path)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_CalculatePathInternal");
    Scripting::RaiseIfNull(path.GetScriptingObject());
    NavMeshPath* native = path.GetPtr();
    NavMeshAgent& agent = Agent(self);
    // Without native storage there is nowhere to put the polygons, so the answer is a plain
    // failure. It comes after the agent lookup, which means a missing agent still raises.
    if (native == nullptr)
        return 0;
    return agent.CalculatePolygonPath(target, native) ? 1 : 0;
}

ScriptingBool NavMeshAgent_CUSTOM_SamplePathPosition(AgentArg self, int passableMask, float maxDistance, NavMeshHit& hit)
{
    TOVIX_BINDING_MAIN_THREAD("SamplePathPosition");
    // Scripts send the mask as a signed int and the cast keeps its bits, so -1 becomes 0xFFFFFFFF
    // and lets every flag through.
    return Agent(self).SamplePathPosition(std::uint32_t(passableMask), maxDistance, &hit) ? 1 : 0;
}

void NavMeshAgent_CUSTOM_SetLayerCost(AgentArg self, int layer, float cost)
{
    TOVIX_BINDING_MAIN_THREAD("SetLayerCost");
    // The cost must be finite and lie between 0 and kMaximumLayerCost. The check runs before the
    // agent is looked up, so a bad cost is what the script hears about when both are wrong, and
    // the layer's old cost stays.
    RequireFiniteInRange("NavMeshAgent.SetLayerCost", cost, 0.0f, NavMeshLayers::kMaximumLayerCost);
    // Only the cost is checked here. A negative layer wraps in the cast, so -1 reaches the agent
    // as 4294967295 where unsigned has 32 bits.
    Agent(self).SetLayerCost(unsigned(layer), cost);
}

float NavMeshAgent_CUSTOM_GetLayerCost(AgentArg self, int layer)
{
    TOVIX_BINDING_MAIN_THREAD("GetLayerCost");
    // Uses the same cast as SetLayerCost, so a given layer number reaches the agent as the same
    // value in both calls.
    return Agent(self).GetLayerCost(unsigned(layer));
}

// Builds the full script name by joining string literals: TOVIX_AGENT_PROP(get_speed) gives
// "TovixEngine.NavMeshAgent::get_speed". The part after the colons has to match the script-side
// method exactly, as the compiler cannot check the text.
#define TOVIX_AGENT_PROP(name) "TovixEngine.NavMeshAgent::" #name
// The single list of this class's internal calls. X is a macro supplied by the user of the list
// and applied to each pair of script name and native function, so names and functions cannot drift
// out of step. A new binding needs its function above and a row here; without the row nothing
// refers to the function and scripts cannot reach it. The functions must be defined before the
// list is expanded, not before it is defined.
#define TOVIX_AGENT_CALLS(X)                                                                                          \
    X(TOVIX_AGENT_PROP(INTERNAL_get_destination), NavMeshAgent_CUSTOM_INTERNAL_get_destination)                       \
    X(TOVIX_AGENT_PROP(INTERNAL_set_destination), NavMeshAgent_CUSTOM_INTERNAL_set_destination)                       \
    X(TOVIX_AGENT_PROP(get_stoppingDistance), NavMeshAgent_Get_Custom_Prop_stoppingDistance)                          \
    X(TOVIX_AGENT_PROP(set_stoppingDistance), NavMeshAgent_Set_Custom_Prop_stoppingDistance)                          \
    X(TOVIX_AGENT_PROP(INTERNAL_get_velocity), NavMeshAgent_CUSTOM_INTERNAL_get_velocity)                             \
    X(TOVIX_AGENT_PROP(INTERNAL_set_velocity), NavMeshAgent_CUSTOM_INTERNAL_set_velocity)                             \
    X(TOVIX_AGENT_PROP(INTERNAL_get_nextPosition), NavMeshAgent_CUSTOM_INTERNAL_get_nextPosition)                     \
    X(TOVIX_AGENT_PROP(INTERNAL_set_nextPosition), NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition)                     \
    X(TOVIX_AGENT_PROP(INTERNAL_get_steeringTarget), NavMeshAgent_CUSTOM_INTERNAL_get_steeringTarget)                 \
    X(TOVIX_AGENT_PROP(INTERNAL_get_desiredVelocity), NavMeshAgent_CUSTOM_INTERNAL_get_desiredVelocity)               \
    X(TOVIX_AGENT_PROP(get_remainingDistance), NavMeshAgent_Get_Custom_Prop_remainingDistance)                        \
    X(TOVIX_AGENT_PROP(get_baseOffset), NavMeshAgent_Get_Custom_Prop_baseOffset)                                      \
    X(TOVIX_AGENT_PROP(set_baseOffset), NavMeshAgent_Set_Custom_Prop_baseOffset)                                      \
    X(TOVIX_AGENT_PROP(get_isOnOffMeshLink), NavMeshAgent_Get_Custom_Prop_isOnOffMeshLink)                            \
    X(TOVIX_AGENT_PROP(get_autoTraverseOffMeshLink), NavMeshAgent_Get_Custom_Prop_autoTraverseOffMeshLink)            \
    X(TOVIX_AGENT_PROP(set_autoTraverseOffMeshLink), NavMeshAgent_Set_Custom_Prop_autoTraverseOffMeshLink)            \
    X(TOVIX_AGENT_PROP(get_autoBraking), NavMeshAgent_Get_Custom_Prop_autoBraking)                                    \
    X(TOVIX_AGENT_PROP(set_autoBraking), NavMeshAgent_Set_Custom_Prop_autoBraking)                                    \
    X(TOVIX_AGENT_PROP(get_autoRepath), NavMeshAgent_Get_Custom_Prop_autoRepath)                                      \
    X(TOVIX_AGENT_PROP(set_autoRepath), NavMeshAgent_Set_Custom_Prop_autoRepath)                                      \
    X(TOVIX_AGENT_PROP(get_hasPath), NavMeshAgent_Get_Custom_Prop_hasPath)                                            \
    X(TOVIX_AGENT_PROP(get_pathPending), NavMeshAgent_Get_Custom_Prop_pathPending)                                    \
    X(TOVIX_AGENT_PROP(get_isPathStale), NavMeshAgent_Get_Custom_Prop_isPathStale)                                    \
    X(TOVIX_AGENT_PROP(get_pathStatus), NavMeshAgent_Get_Custom_Prop_pathStatus)                                      \
    X(TOVIX_AGENT_PROP(INTERNAL_get_pathEndPosition), NavMeshAgent_CUSTOM_INTERNAL_get_pathEndPosition)               \
    X(TOVIX_AGENT_PROP(get_walkableMask), NavMeshAgent_Get_Custom_Prop_walkableMask)                                  \
    X(TOVIX_AGENT_PROP(set_walkableMask), NavMeshAgent_Set_Custom_Prop_walkableMask)                                  \
    X(TOVIX_AGENT_PROP(get_speed), NavMeshAgent_Get_Custom_Prop_speed)                                                \
    X(TOVIX_AGENT_PROP(set_speed), NavMeshAgent_Set_Custom_Prop_speed)                                                \
    X(TOVIX_AGENT_PROP(get_angularSpeed), NavMeshAgent_Get_Custom_Prop_angularSpeed)                                  \
    X(TOVIX_AGENT_PROP(set_angularSpeed), NavMeshAgent_Set_Custom_Prop_angularSpeed)                                  \
    X(TOVIX_AGENT_PROP(get_acceleration), NavMeshAgent_Get_Custom_Prop_acceleration)                                  \
    X(TOVIX_AGENT_PROP(set_acceleration), NavMeshAgent_Set_Custom_Prop_acceleration)                                  \
    X(TOVIX_AGENT_PROP(get_updatePosition), NavMeshAgent_Get_Custom_Prop_updatePosition)                              \
    X(TOVIX_AGENT_PROP(set_updatePosition), NavMeshAgent_Set_Custom_Prop_updatePosition)                              \
    X(TOVIX_AGENT_PROP(get_updateRotation), NavMeshAgent_Get_Custom_Prop_updateRotation)                              \
    X(TOVIX_AGENT_PROP(set_updateRotation), NavMeshAgent_Set_Custom_Prop_updateRotation)                              \
    X(TOVIX_AGENT_PROP(get_radius), NavMeshAgent_Get_Custom_Prop_radius)                                              \
    X(TOVIX_AGENT_PROP(set_radius), NavMeshAgent_Set_Custom_Prop_radius)                                              \
    X(TOVIX_AGENT_PROP(get_height), NavMeshAgent_Get_Custom_Prop_height)                                              \
    X(TOVIX_AGENT_PROP(set_height), NavMeshAgent_Set_Custom_Prop_height)                                              \
    X(TOVIX_AGENT_PROP(get_obstacleAvoidanceType), NavMeshAgent_Get_Custom_Prop_obstacleAvoidanceType)                \
    X(TOVIX_AGENT_PROP(set_obstacleAvoidanceType), NavMeshAgent_Set_Custom_Prop_obstacleAvoidanceType)                \
    X(TOVIX_AGENT_PROP(get_avoidancePriority), NavMeshAgent_Get_Custom_Prop_avoidancePriority)                        \
    X(TOVIX_AGENT_PROP(set_avoidancePriority), NavMeshAgent_Set_Custom_Prop_avoidancePriority)                        \
    X(TOVIX_AGENT_PROP(INTERNAL_CALL_SetDestination), NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination)               \
    X(TOVIX_AGENT_PROP(ActivateCurrentOffMeshLink), NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink)                   \
    X(TOVIX_AGENT_PROP(GetCurrentOffMeshLinkDataInternal), NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal)     \
    X(TOVIX_AGENT_PROP(GetNextOffMeshLinkDataInternal), NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal)           \
    X(TOVIX_AGENT_PROP(CompleteOffMeshLink), NavMeshAgent_CUSTOM_CompleteOffMeshLink)                                 \
    X(TOVIX_AGENT_PROP(INTERNAL_CALL_Warp), NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp)                                   \
    X(TOVIX_AGENT_PROP(INTERNAL_CALL_Move), NavMeshAgent_CUSTOM_INTERNAL_CALL_Move)                                   \
    X(TOVIX_AGENT_PROP(Stop), NavMeshAgent_CUSTOM_Stop)                                                               \
    X(TOVIX_AGENT_PROP(Resume), NavMeshAgent_CUSTOM_Resume)                                                           \
    X(TOVIX_AGENT_PROP(ResetPath), NavMeshAgent_CUSTOM_ResetPath)                                                     \
    X(TOVIX_AGENT_PROP(SetPath), NavMeshAgent_CUSTOM_SetPath)                                                         \
    X(TOVIX_AGENT_PROP(CopyPathTo), NavMeshAgent_CUSTOM_CopyPathTo)                                                   \
    X(TOVIX_AGENT_PROP(FindClosestEdge), NavMeshAgent_CUSTOM_FindClosestEdge)                                         \
    X(TOVIX_AGENT_PROP(INTERNAL_CALL_Raycast), NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast)                             \
    X(TOVIX_AGENT_PROP(INTERNAL_CALL_CalculatePathInternal), NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal) \
    X(TOVIX_AGENT_PROP(SamplePathPosition), NavMeshAgent_CUSTOM_SamplePathPosition)                                   \
    X(TOVIX_AGENT_PROP(SetLayerCost), NavMeshAgent_CUSTOM_SetLayerCost)                                               \
    X(TOVIX_AGENT_PROP(GetLayerCost), NavMeshAgent_CUSTOM_GetLayerCost)

// Expands the list under the name NavMeshAgent, which is also the name inside
// RegisterNavMeshAgentTable below. This has to stand before the two #undef lines, because the
// helper macros are replaced only when the list is expanded. A row naming an undefined function
// therefore fails to compile here.
TOVIX_ICALL_TABLES(NavMeshAgent, TOVIX_AGENT_CALLS)
#undef TOVIX_AGENT_CALLS
#undef TOVIX_AGENT_PROP
} // namespace

void ExportNavMeshAgentBindings()
{
    // The bindings sit in an unnamed namespace, so other source files cannot call them by name.
    // This function is the way in, and RegisterNavmeshICallModule calls it along with the exports
    // for the mesh, paths and obstacles.
    RegisterNavMeshAgentTable();
}

// Internal calls of Physics2D's settings: solver iterations, gravity, the
// contact and sleep tuning, the query flags, and the ignored collider and
// layer pairs.
#include "Runtime/Physics2D/ScriptBindings/Physics2DBindings.h"

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DClamp.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
using namespace Physics2DBindings;

// ---- Physics2D: settings

Physics2DSettings& Settings()
{
    // Returns a reference, so the setters below change the engine's own settings object and not a
    // copy, and a getter called afterwards reads the new value.
    return GetPhysics2DSettings();
}

// No thread check: one integer read.
int Physics2D_Get_Custom_PropVelocityIterations()
{
    return Settings().GetVelocityIterations();
}

// Written out by hand because an iteration count is checked against an upper bound with
// RequireAtMost, while the setters made by TOVIX_SETTING use CheckValue.
void Physics2D_Set_Custom_PropVelocityIterations(int value)
{
    // The thread check comes first, ahead of the value check and the write, and the other setters
    // in this group keep the same order.
    TOVIX_BINDING_MAIN_THREAD("SetVelocityIterations");
    // Counts below 1 are raised to 1 by the settings.
    RequireAtMost("Physics2D.velocityIterations", value, Physics2DSettings::kMaxSolverIterations);
    Settings().SetVelocityIterations(value);
}

// Makes the getter and setter of one property. Prop is pasted into both function names, and name
// must be a string literal because it is joined to "get_", "set_" and "Physics2D." at compile
// time. TimeToSleep with "timeToSleep" gives Physics2D_Get_Custom_PropTimeToSleep and
// Physics2D_Set_Custom_PropTimeToSleep, checked under the labels "get_timeToSleep" and
// "set_timeToSleep". ScriptType is what crosses the script boundary and Type is what the settings
// take: the getter converts with toScript, the setter with Type(value).
#define TOVIX_SETTING(Prop, name, Type, ScriptType, Getter, Setter, toScript) \
    ScriptType Physics2D_Get_Custom_Prop##Prop()                             \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("get_" name);                              \
        return toScript(Settings().Getter());                                \
    }                                                                        \
    void Physics2D_Set_Custom_Prop##Prop(ScriptType value)                   \
    {                                                                        \
        TOVIX_BINDING_MAIN_THREAD("set_" name);                              \
        CheckValue("Physics2D." name, value);                                \
        Settings().Setter(Type(value));                                      \
    }

// Stands in for a conversion where the script and native types are the same. TOVIX_SETTING wraps
// each getter's result in toScript(...), so float properties need something that hands the value
// through unchanged. It has to stay defined until the last TOVIX_SETTING line, since it is
// expanded there.
#define TOVIX_SAME(value) (value)
// Unlike the getter of the velocity iterations, this one does check the thread.
int Physics2D_Get_Custom_PropPositionIterations()
{
    TOVIX_BINDING_MAIN_THREAD("get_positionIterations");
    return Settings().GetPositionIterations();
}

// Outside TOVIX_SETTING for the same reason as the velocity iterations: the count has a maximum to
// be checked against.
void Physics2D_Set_Custom_PropPositionIterations(int value)
{
    TOVIX_BINDING_MAIN_THREAD("set_positionIterations");
    // Both iteration counts share the limit kMaxSolverIterations, so changing that constant moves
    // the bound of both properties.
    RequireAtMost("Physics2D.positionIterations", value, Physics2DSettings::kMaxSolverIterations);
    Settings().SetPositionIterations(value);
}
// Each line defines two functions, and both need a row in PHYSICS2D_SETTINGS_ICALLS to be
// registered. The four flags cross as ScriptingBool and convert with ToScripting; the rest are
// floats and use TOVIX_SAME. DeleteStopsCallbacks and ChangeStopsCallbacks name the same getter
// and setter, so a write through one is seen when reading the other.
TOVIX_SETTING(RaycastsHitTriggers, "raycastsHitTriggers", bool, ScriptingBool, GetRaycastsHitTriggers,
              SetRaycastsHitTriggers, ToScripting)
TOVIX_SETTING(RaycastsStartInColliders, "raycastsStartInColliders", bool, ScriptingBool, GetRaycastsStartInColliders,
              SetRaycastsStartInColliders, ToScripting)
// The older name of the same flag.
TOVIX_SETTING(DeleteStopsCallbacks, "deleteStopsCallbacks", bool, ScriptingBool, GetChangeStopsCallbacks,
              SetChangeStopsCallbacks, ToScripting)
TOVIX_SETTING(ChangeStopsCallbacks, "changeStopsCallbacks", bool, ScriptingBool, GetChangeStopsCallbacks,
              SetChangeStopsCallbacks, ToScripting)
TOVIX_SETTING(VelocityThreshold, "velocityThreshold", float, float, GetVelocityThreshold, SetVelocityThreshold, TOVIX_SAME)
TOVIX_SETTING(MaxLinearCorrection, "maxLinearCorrection", float, float, GetMaxLinearCorrection, SetMaxLinearCorrection,
              TOVIX_SAME)
TOVIX_SETTING(MaxAngularCorrection, "maxAngularCorrection", float, float, GetMaxAngularCorrection,
              SetMaxAngularCorrection, TOVIX_SAME)
TOVIX_SETTING(MaxTranslationSpeed, "maxTranslationSpeed", float, float, GetMaxTranslationSpeed, SetMaxTranslationSpeed,
              TOVIX_SAME)
TOVIX_SETTING(MaxRotationSpeed, "maxRotationSpeed", float, float, GetMaxRotationSpeed, SetMaxRotationSpeed, TOVIX_SAME)
TOVIX_SETTING(MinPenetrationForPenalty, "minPenetrationForPenalty", float, float, GetMinPenetrationForPenalty,
              SetMinPenetrationForPenalty, TOVIX_SAME)
TOVIX_SETTING(BaumgarteScale, "baumgarteScale", float, float, GetBaumgarteScale, SetBaumgarteScale, TOVIX_SAME)
TOVIX_SETTING(BaumgarteTOIScale, "baumgarteTOIScale", float, float, GetBaumgarteTOIScale, SetBaumgarteTOIScale,
              TOVIX_SAME)
TOVIX_SETTING(TimeToSleep, "timeToSleep", float, float, GetTimeToSleep, SetTimeToSleep, TOVIX_SAME)
TOVIX_SETTING(LinearSleepTolerance, "linearSleepTolerance", float, float, GetLinearSleepTolerance,
              SetLinearSleepTolerance, TOVIX_SAME)
TOVIX_SETTING(AngularSleepTolerance, "angularSleepTolerance", float, float, GetAngularSleepTolerance,
              SetAngularSleepTolerance, TOVIX_SAME)
#undef TOVIX_SETTING

void Physics2D_CUSTOM_INTERNAL_get_gravity(Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_get_gravity");
    // The vector travels through the reference parameter instead of a return value, and the setter
    // below takes its input by reference in the same way.
    value = Settings().GetGravity();
}

void Physics2D_CUSTOM_INTERNAL_set_gravity(const Vector2f& value)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_set_gravity");
    // Checked before the store and against kGeneralLimit, the same constant that caps the distance
    // of SpringJoint2D.
    RequireFiniteWithin("Physics2D.gravity", value, physics2d::kGeneralLimit);
    Settings().SetGravity(value);
}

// ---- Physics2D: ignored pairs

void Physics2D_CUSTOM_IgnoreCollision(ScriptingObjectOfType<Collider2D> a, ScriptingObjectOfType<Collider2D> b,
                                      ScriptingBool ignore)
{
    TOVIX_BINDING_MAIN_THREAD("IgnoreCollision");
    // Ignored collider pairs are held by the manager, not by the settings. With no manager the
    // request is dropped without a message. The comparison with 0 turns any non-zero script value
    // into true.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->IgnoreCollision(a.GetPtr(), b.GetPtr(), ignore != 0);
}

ScriptingBool Physics2D_CUSTOM_GetIgnoreCollision(ScriptingObjectOfType<Collider2D> a,
                                                  ScriptingObjectOfType<Collider2D> b)
{
    TOVIX_BINDING_MAIN_THREAD("GetIgnoreCollision");
    const Physics2DManager* manager = GetPhysics2DManager();
    // The null test has to stand on the left: && then skips the call when there is no manager, and
    // the answer is false, meaning the pair is not ignored.
    return ToScripting(manager != nullptr && manager->GetIgnoreCollision(a.GetPtr(), b.GetPtr()));
}

void Physics2D_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, ScriptingBool ignore)
{
    TOVIX_BINDING_MAIN_THREAD("IgnoreLayerCollision");
    // Layer pairs belong to the settings, unlike collider pairs, so this call needs no manager and
    // has no branch that drops the request.
    Settings().IgnoreLayerCollision(layer1, layer2, ignore != 0);
}

ScriptingBool Physics2D_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    TOVIX_BINDING_MAIN_THREAD("GetIgnoreLayerCollision");
    // Reads the same settings object that IgnoreLayerCollision writes, and turns the native bool
    // into the script's type.
    return ToScripting(Settings().GetIgnoreLayerCollision(layer1, layer2));
}
#undef TOVIX_SAME
} // namespace

// The list of script names and the native functions behind them, written as a macro that takes
// another macro X, so that one list can be expanded in more than one form. A property has two
// rows, one for get_ and one for set_; a function without a row compiles but is not registered
// here. The last row also ends in a backslash, so the blank line after it must stay: without it
// the TOVIX_ICALL_TABLES line would become part of this macro.
#define PHYSICS2D_SETTINGS_ICALLS(X) \
    X("TovixEngine.Physics2D::get_velocityIterations", Physics2D_Get_Custom_PropVelocityIterations) \
    X("TovixEngine.Physics2D::set_velocityIterations", Physics2D_Set_Custom_PropVelocityIterations) \
    X("TovixEngine.Physics2D::get_positionIterations", Physics2D_Get_Custom_PropPositionIterations) \
    X("TovixEngine.Physics2D::set_positionIterations", Physics2D_Set_Custom_PropPositionIterations) \
    X("TovixEngine.Physics2D::INTERNAL_get_gravity", Physics2D_CUSTOM_INTERNAL_get_gravity) \
    X("TovixEngine.Physics2D::INTERNAL_set_gravity", Physics2D_CUSTOM_INTERNAL_set_gravity) \
    X("TovixEngine.Physics2D::get_raycastsHitTriggers", Physics2D_Get_Custom_PropRaycastsHitTriggers) \
    X("TovixEngine.Physics2D::set_raycastsHitTriggers", Physics2D_Set_Custom_PropRaycastsHitTriggers) \
    X("TovixEngine.Physics2D::get_raycastsStartInColliders", Physics2D_Get_Custom_PropRaycastsStartInColliders) \
    X("TovixEngine.Physics2D::set_raycastsStartInColliders", Physics2D_Set_Custom_PropRaycastsStartInColliders) \
    X("TovixEngine.Physics2D::get_deleteStopsCallbacks", Physics2D_Get_Custom_PropDeleteStopsCallbacks) \
    X("TovixEngine.Physics2D::set_deleteStopsCallbacks", Physics2D_Set_Custom_PropDeleteStopsCallbacks) \
    X("TovixEngine.Physics2D::get_changeStopsCallbacks", Physics2D_Get_Custom_PropChangeStopsCallbacks) \
    X("TovixEngine.Physics2D::set_changeStopsCallbacks", Physics2D_Set_Custom_PropChangeStopsCallbacks) \
    X("TovixEngine.Physics2D::get_velocityThreshold", Physics2D_Get_Custom_PropVelocityThreshold) \
    X("TovixEngine.Physics2D::set_velocityThreshold", Physics2D_Set_Custom_PropVelocityThreshold) \
    X("TovixEngine.Physics2D::get_maxLinearCorrection", Physics2D_Get_Custom_PropMaxLinearCorrection) \
    X("TovixEngine.Physics2D::set_maxLinearCorrection", Physics2D_Set_Custom_PropMaxLinearCorrection) \
    X("TovixEngine.Physics2D::get_maxAngularCorrection", Physics2D_Get_Custom_PropMaxAngularCorrection) \
    X("TovixEngine.Physics2D::set_maxAngularCorrection", Physics2D_Set_Custom_PropMaxAngularCorrection) \
    X("TovixEngine.Physics2D::get_maxTranslationSpeed", Physics2D_Get_Custom_PropMaxTranslationSpeed) \
    X("TovixEngine.Physics2D::set_maxTranslationSpeed", Physics2D_Set_Custom_PropMaxTranslationSpeed) \
    X("TovixEngine.Physics2D::get_maxRotationSpeed", Physics2D_Get_Custom_PropMaxRotationSpeed) \
    X("TovixEngine.Physics2D::set_maxRotationSpeed", Physics2D_Set_Custom_PropMaxRotationSpeed) \
    X("TovixEngine.Physics2D::get_minPenetrationForPenalty", Physics2D_Get_Custom_PropMinPenetrationForPenalty) \
    X("TovixEngine.Physics2D::set_minPenetrationForPenalty", Physics2D_Set_Custom_PropMinPenetrationForPenalty) \
    X("TovixEngine.Physics2D::get_baumgarteScale", Physics2D_Get_Custom_PropBaumgarteScale) \
    X("TovixEngine.Physics2D::set_baumgarteScale", Physics2D_Set_Custom_PropBaumgarteScale) \
    X("TovixEngine.Physics2D::get_baumgarteTOIScale", Physics2D_Get_Custom_PropBaumgarteTOIScale) \
    X("TovixEngine.Physics2D::set_baumgarteTOIScale", Physics2D_Set_Custom_PropBaumgarteTOIScale) \
    X("TovixEngine.Physics2D::get_timeToSleep", Physics2D_Get_Custom_PropTimeToSleep) \
    X("TovixEngine.Physics2D::set_timeToSleep", Physics2D_Set_Custom_PropTimeToSleep) \
    X("TovixEngine.Physics2D::get_linearSleepTolerance", Physics2D_Get_Custom_PropLinearSleepTolerance) \
    X("TovixEngine.Physics2D::set_linearSleepTolerance", Physics2D_Set_Custom_PropLinearSleepTolerance) \
    X("TovixEngine.Physics2D::get_angularSleepTolerance", Physics2D_Get_Custom_PropAngularSleepTolerance) \
    X("TovixEngine.Physics2D::set_angularSleepTolerance", Physics2D_Set_Custom_PropAngularSleepTolerance) \
    X("TovixEngine.Physics2D::IgnoreCollision", Physics2D_CUSTOM_IgnoreCollision) \
    X("TovixEngine.Physics2D::GetIgnoreCollision", Physics2D_CUSTOM_GetIgnoreCollision) \
    X("TovixEngine.Physics2D::IgnoreLayerCollision", Physics2D_CUSTOM_IgnoreLayerCollision) \
    X("TovixEngine.Physics2D::GetIgnoreLayerCollision", Physics2D_CUSTOM_GetIgnoreLayerCollision) \

// The list is expanded here, so it can be undefined right after. The first argument reappears in
// the name RegisterPhysics2DSettingsBindingsTable, which is called below; rename the two together.
TOVIX_ICALL_TABLES(Physics2DSettingsBindings, PHYSICS2D_SETTINGS_ICALLS)
#undef PHYSICS2D_SETTINGS_ICALLS

void Physics2DBindings::RegisterSettingsCalls()
{
    // The functions above have internal linkage, so other source files cannot name them. They are
    // reached through the table that this call registers.
    RegisterPhysics2DSettingsBindingsTable();
}

#pragma once
// The script-side forms of a collision and of hit lists. Sizes and field
// offsets come from the managed classes (found once per script domain), and
// every object reference is stored through the managed runtime's write
// barrier, element by element: native pointers never reach a managed field.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

#include <vector>

class Collision;
class CharacterController;
struct RaycastHit;
struct RecordedControllerColliderHit;

// From the receiving party's side (Collision::receiver): the other party's
// body and collider, its velocity relative to the receiver, and points whose
// normals point towards the receiver. Null without the managed classes.
ScriptingObjectPtr ConvertContactToMono(Collision* collision);

// A new managed RaycastHit array, one element per hit, in order. Null
// without the managed classes.
ScriptingArrayPtr ConvertNativeRaycastHitsToManaged(const std::vector<RaycastHit>& hits);

// A new managed ControllerColliderHit of a controller's recorded hit. Null
// without the managed class.
ScriptingObjectPtr ConvertControllerHitToMono(CharacterController& controller, const RecordedControllerColliderHit& hit);

// A managed RaycastHit passed by reference: the hit's values and the
// collider's script object (stored with the write barrier). False without
// the managed class.
bool StoreManagedRaycastHit(void* record, const RaycastHit& hit, ScriptingObjectPtr collider);
// Its collider field set to null, the other fields left.
void ClearManagedRaycastHitCollider(void* record);

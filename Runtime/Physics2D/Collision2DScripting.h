#pragma once
// The managed collision object a script's 2D collision handler receives,
// built afresh for each delivery from the receiving side of a record.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Collision2D;

// Null when the script runtime or its collision classes are missing.
MonoObject* ConvertCollision2DToScripting(const Collision2D& collision);

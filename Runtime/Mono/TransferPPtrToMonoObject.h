#pragma once
// A reference read into a script field becomes the managed wrapper of the
// engine object it names, on the main or the loading thread. A reference
// that does not resolve, or whose wrapper the field's class cannot hold,
// gives null: no placeholder wrapper is made.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/TransferFlags.h"

struct DataToCreateNullWrapper;

MonoObject* TransferPPtrToMonoObject(int instanceID, MonoClass* fieldClass, DataToCreateNullWrapper* nullWrapper,
                                     TransferInstructionFlags flags);
// Without the class test. On the loading thread the object-creation lock is
// held only for the lookup, never while an object loads.
MonoObject* TransferPPtrToMonoObjectUnChecked(int instanceID, TransferInstructionFlags flags);

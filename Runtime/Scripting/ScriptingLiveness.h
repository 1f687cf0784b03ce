#pragma once
// Reachability walk of the managed heap: which objects of one class (or a
// class derived from it) the scripts can still reach, from every managed
// static field and from given roots. The unused-asset collection uses it to
// keep the engine objects whose wrappers scripts still hold.
//
// Usage, on the main thread:
//   state = scripting_liveness_calculation_begin(objectClass, capacity, callback, data);
//   scripting_liveness_calculation_from_statics(state);
//   scripting_liveness_calculation_from_root(wrapper, state);   // any number of times
//   scripting_liveness_calculation_end(state);
//
// Each reached object of the class is reported once per walk, in batches of
// at most maxCount objects; every batch reached by one from_* call is
// delivered before that call returns, so the callback may start more walks
// from roots. The reported objects stay pinned until the walk ends. The
// callback must not run managed code. Managed objects held only through
// weak handles or in thread-static fields are not reached.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct ScriptingLivenessState;
typedef void (*ScriptingLivenessCallback)(MonoObject** objects, int count, void* userData);

// Records the static-field areas the runtime creates, which the walk from
// statics reads: call once before the runtime creates its root domain.
void scripting_liveness_install_static_root_tracking();

// Null when filterClass or callback is null.
ScriptingLivenessState* scripting_liveness_calculation_begin(MonoClass* filterClass, int maxCount,
                                                             ScriptingLivenessCallback callback, void* userData);
void scripting_liveness_calculation_from_root(MonoObject* root, ScriptingLivenessState* state);
void scripting_liveness_calculation_from_statics(ScriptingLivenessState* state);
// Frees the state; null is ignored.
void scripting_liveness_calculation_end(ScriptingLivenessState* state);

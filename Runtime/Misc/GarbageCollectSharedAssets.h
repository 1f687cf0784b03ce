#pragma once
// Unloads every loaded object that nothing in use reaches. The roots are the
// scene (run-time components), the managers, asset bundles and objects that
// are not saved with the scene; references are followed from them and what
// stays unmarked is deleted. Run-time game objects and transforms are never
// deleted here: the scene owns them.
//
// Main thread, with the loading thread held off by the caller (preloading
// locked, or no load running).

#include <string>
#include <vector>

class Object;

// useManagedReferences: objects that managed code reaches from its static
// fields count as used, and script components keep what their instance
// reaches (with the walk of ManagedLivenessCalls.h installed).
void GarbageCollectSharedAssets(bool useManagedReferences);

// The reference graph of every live object, for a memory snapshot: objects
// in table order; counts holds, per object and then per root group (names in
// rootNames: managed statics, managers, selection, scene objects, the other
// roots, unsaved edits), how many table positions follow in references.
void CalculateAllObjectReferences(std::vector<Object*>& objects, std::vector<std::string>& rootNames,
                                  std::vector<int>& counts, std::vector<int>& references);

#pragma once
// Unloads every loaded object that nothing in use reaches. The roots are the
// scene (run-time components), the managers, asset bundles and objects that
// are not saved with the scene; references are followed from them and what
// stays unmarked is deleted. Run-time game objects and transforms are never
// deleted here: the scene owns them.
//
// Main thread, with the loading thread held off by the caller (preloading
// locked, or no load running).

// useManagedReferences: objects that managed code reaches from its static
// fields count as used, and script components keep what their instance
// reaches (with the walk of ManagedLivenessCalls.h installed).
void GarbageCollectSharedAssets(bool useManagedReferences);

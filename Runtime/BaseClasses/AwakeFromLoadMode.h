#pragma once
// How an object is being woken after it got its data. Bits 1 and 2 mark the
// modes that come from a file; other modes are single values. The fixed type
// lets the module interfaces below the object model declare it.
enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,                      // created or reset from code
    kDidLoadFromDisk = 1,                           // read on the main thread
    kDidLoadThreaded = 2,                           // read on the loading thread
    kDidLoadThreadedAndIntegrated = 3,              // thread-loaded, integrated; managers' queue
    kInstantiateOrCreateFromCodeAwakeFromLoad = 4,  // added components, clones, copies
    kActivateAwakeFromLoad = 8,                     // woken by an activation pass
    kAnimationAwakeFromLoad = 16                    // members written by animation
};

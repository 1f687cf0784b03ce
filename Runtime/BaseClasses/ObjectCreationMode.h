#pragma once
enum ObjectCreationMode
{
    kCreateObjectDefault = 0,              // main thread: registered at once, locked
    kCreateObjectFromNonMainThread = 1,    // loading thread: the caller registers later
    kCreateObjectDefaultNoLock = 2         // the caller holds the creation lock
};

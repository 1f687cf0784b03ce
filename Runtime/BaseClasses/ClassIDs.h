#pragma once
// Class IDs of every registered class, from the class ID table. ClassID(X) is
// the ID of class X; the numbers are part of the stored format.

enum ClassIDType
{
    CLASS_Undefined = -1,
    CLASS_Object = 0,
#define TOVIX_CLASS(id, name, baseName, baseID, isAbstract, module, callbacks) CLASS_##name = id,
#include "Runtime/BaseClasses/ClassIDTable.def"
#undef TOVIX_CLASS
    CLASS_LargestRegistered = 235
};

#define ClassID(x) CLASS_##x

// One above the highest class ID in use: the size of the derivation matrix.
inline constexpr int kMaxClassIDCount = 236;

// Class callbacks a class gives besides its register function.
enum ClassCallbackFlags
{
    kClassInit = 1,
    kClassPostInit = 2,
    kClassCleanup = 4
};

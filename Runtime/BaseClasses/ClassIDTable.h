#pragma once
// The class ID table as data, in registration order (ClassIDTable.def).

#include "Runtime/BaseClasses/ClassIDs.h"

struct ClassIDTableRow
{
    int classID;
    const char* name;
    int baseClassID;
    bool isAbstract;
    const char* registeredBy; // "core" or the module's name
    int callbacks;            // ClassCallbackFlags
};

inline constexpr ClassIDTableRow kClassIDTable[] = {
#define TOVIX_CLASS(id, name, baseName, baseID, isAbstract, module, callbacks) \
    {id, #name, baseID, isAbstract != 0, #module, callbacks},
#include "Runtime/BaseClasses/ClassIDTable.def"
#undef TOVIX_CLASS
};

inline constexpr int kClassIDTableCount = int(sizeof(kClassIDTable) / sizeof(kClassIDTable[0]));

// -1 for IDs without a row (Object itself has none: it registers with its first class).
constexpr int FindClassIDTableIndex(int classID)
{
    for (int i = 0; i < kClassIDTableCount; ++i)
        if (kClassIDTable[i].classID == classID)
            return i;
    return -1;
}

// The RegisterClass_<name>() hook of every row.
#define TOVIX_CLASS(id, name, baseName, baseID, isAbstract, module, callbacks) void RegisterClass_##name();
#include "Runtime/BaseClasses/ClassIDTable.def"
#undef TOVIX_CLASS

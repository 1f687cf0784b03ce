#pragma once
// Lists the objects a level load reads before the level file. A level's
// shared-assets file holds it at local identifier 1.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"

#include <vector>

class PreloadData : public NamedObject
{
    REGISTER_DERIVED_CLASS(PreloadData, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    std::vector<PPtr<Object>> m_Assets;
};

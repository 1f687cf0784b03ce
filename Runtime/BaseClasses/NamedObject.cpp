/*
 * Replaces and releases an asset's stored name; setting an equal name leaves the string untouched,
 * and the name passed must not be null.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include "Runtime/BaseClasses/ObjectTransferRedirects.h"

#include <cstring>

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
{
}

NamedObject::~NamedObject()
{
    m_Name.cleanup();
}

void NamedObject::SetName(const char* name)
{
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
IMPLEMENT_ABSTRACT_CLASS(NamedObject)

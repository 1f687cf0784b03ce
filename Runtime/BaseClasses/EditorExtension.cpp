#include "Runtime/BaseClasses/EditorExtension.h"

EditorExtension::EditorExtension(MemLabelId label, ObjectCreationMode mode)
    : Object(label, mode)
{
}

EditorExtension::~EditorExtension() {}

IMPLEMENT_CLASS(EditorExtension)

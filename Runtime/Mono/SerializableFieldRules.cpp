/*
 * Decides which managed fields are stored and which classes may be stored in place, working from
 * the runtime's type codes, flags and attributes. DescribeField gathers a field's facts into a
 * record, and ShouldTransferField judges that record. It runs all refusals before it looks at
 * visibility or attributes, so no attribute can bring back a refused field.
 */
#include "Runtime/Mono/SerializableFieldRules.h"

#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Attribute bits of the runtime's metadata. The first three belong to field flags and the last to
// class flags, so they must not be tested on each other's value.
const uint32_t kFieldStatic = 0x10;
const uint32_t kFieldInitOnly = 0x20;
const uint32_t kFieldNotSerialized = 0x80;
const uint32_t kTypeSerializable = 0x2000;

// char, int16, uint16, uint32, int64, uint64: never stored as single fields.
bool IsRefusedNumber(int typeCode)
{
    // Bit n of the mask stands for type code n; bits 3, 6, 7, 9, 10 and 11 are set. Code 9 shifts
    // the mask to 0x7 and is refused, code 8 shifts it to 0xE and is not. The limit of 29 keeps
    // the shift below the mask's 32 bits.
    return typeCode <= 29 && ((0xEC8u >> typeCode) & 1u) != 0;
}

std::string QualifiedName(MonoClass* klass)
{
    const char* nameSpace = scripting_class_get_namespace(klass);
    if (nameSpace == nullptr || nameSpace[0] == '\0')
        return scripting_class_get_name(klass);
    return std::string(nameSpace) + "::" + scripting_class_get_name(klass);
}
// The script asset of the class as the log's context; the script lookup is
// main-thread only, so other threads log without one.
int ScriptAssetIDOf(MonoClass* klass)
{
    if (!Thread::CurrentThreadIsMainThread())
        return 0;
    ScriptingManager* manager = GetScriptingManagerPtr();
    MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(klass) : nullptr;
    return script != nullptr ? script->GetInstanceID() : 0;
}
} // namespace

TransferFieldInfo DescribeField(MonoClassField* field)
{
    // metaFlags stays 0 until ShouldTransferField sets it, and name is the runtime's own pointer,
    // not a copy.
    TransferFieldInfo info;
    info.field = field;
    MonoType* type = scripting_field_get_type(field);
    info.fieldClass = scripting_class_from_type(type);
    info.typeCode = scripting_type_get_type(type);
    info.fieldFlags = scripting_field_get_flags(field);
    info.name = scripting_field_get_name(field);
    return info;
}

bool IsGenericListClass(MonoClass* klass)
{
    // The name is the same for every element type; the image check keeps out a class of that name
    // from another assembly.
    return klass != nullptr && scripting_class_get_image(klass) == scripting_get_corlib() &&
           std::string(scripting_class_get_name(klass)) == "List`1";
}

bool ShouldTransferField(bool& depthLimitReported, MonoClass* declaringClass, int depth, TransferFieldInfo& info,
                         const CommonScriptingClasses& common)
{
    info.metaFlags = kScriptFieldMetaFlags;
    if ((info.fieldFlags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (IsRefusedNumber(info.typeCode))
        return false;
    if (info.typeCode == kFieldArray)
    {
        // Arrays follow their element: char[] is refused, int[] is not. Without an element class
        // the code is 0, which is not refused.
        MonoClass* element = scripting_type_get_class_or_element_class(scripting_class_get_type(info.fieldClass));
        const int elementCode = element != nullptr ? scripting_type_get_type(scripting_class_get_type(element)) : 0;
        if (elementCode <= 11 && IsRefusedNumber(elementCode))
            return false;
    }
    if (info.typeCode == kFieldClass)
    {
        if (common.multicastDelegate != nullptr && scripting_class_is_subclass_of(info.fieldClass, common.multicastDelegate))
            return false;
        // A plain class with a field of its own type, such as a Node holding a Node, would nest
        // without end. Engine objects are exempt, so a script component may have a field of its
        // own class. A Node[] inside Node gets past this test and is stopped by the depth limit.
        if (info.fieldClass == declaringClass &&
            !(common.engineObject != nullptr && scripting_class_is_subclass_of(declaringClass, common.engineObject)))
            return false;
    }
    // Cuts longer cycles, such as A holding B holding A. From depth 8 on, classes, arrays and
    // lists are dropped, while an int or string in the same class is still stored.
    if (depth >= kMaxFieldNestingDepth &&
        (info.typeCode == kFieldClass || info.typeCode == kFieldArray || IsGenericListClass(info.fieldClass)))
    {
        if (!depthLimitReported)
        {
            ErrorStringObject(("Serialization depth limit exceeded at '" + QualifiedName(declaringClass) +
                               "'. There may be an object composition cycle in one or more of your serialized classes.")
                                  .c_str(),
                              ScriptAssetIDOf(declaringClass));
            depthLimitReported = true;
        }
        return false;
    }
    if (std::string(info.name).find('.') != std::string::npos)
        return false;
    // From here on the field is storable and only needs permission: being public, the attribute on
    // its declaring class, or the attribute on the field itself.
    if (IsMonoFieldPublic(info.fieldFlags))
        return true;
    if (common.serializePrivateVariables != nullptr &&
        scripting_class_has_attribute(declaringClass, common.serializePrivateVariables))
        return true;
    return common.serializeField != nullptr && scripting_field_has_attribute(info.field, common.serializeField);
}

bool CanTransferTypeAsNestedObject(MonoClass* klass, const MonoManager* loader)
{
    if (klass == nullptr)
        return false;
    if ((scripting_class_get_flags(klass) & kTypeSerializable) == 0)
        return false;
    if (scripting_class_is_abstract(klass) || scripting_class_is_interface(klass))
        return false;
    MonoImage* image = scripting_class_get_image(klass);
    // Many core library classes carry the serializable flag, so they have to be excluded by their
    // image.
    if (image == scripting_get_corlib())
        return false;
    return loader != nullptr && loader->GetAssemblyIndexFromImage(image) != -1;
}

std::string CalculateMonoPPtrTypeString(MonoClass* klass)
{
    // A class Door gives "PPtr<$Door>". The namespace is left out, so classes of the same name in
    // two namespaces share one string.
    std::string name = "PPtr<$";
    name += scripting_class_get_name(klass);
    name += '>';
    return name;
}

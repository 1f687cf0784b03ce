#pragma once
// Which fields of a managed class are stored, which classes nest in place,
// and the stored type name of an engine object reference. These rules fix
// the stored layout of every script class: changing one changes the bytes of
// every stored object of the classes it touches.

#include <cstdint>
#include <string>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

struct CommonScriptingClasses;
class MonoManager;

// Runtime element-type codes of field types.
enum ScriptFieldTypeCode
{
    kFieldBoolean = 2,
    kFieldChar = 3,
    kFieldInt8 = 4,
    kFieldUInt8 = 5,
    kFieldInt16 = 6,
    kFieldUInt16 = 7,
    kFieldInt32 = 8,
    kFieldUInt32 = 9,
    kFieldInt64 = 10,
    kFieldUInt64 = 11,
    kFieldFloat = 12,
    kFieldDouble = 13,
    kFieldString = 14,
    kFieldValueType = 17,
    kFieldClass = 18,
    kFieldGenericInstance = 21,
    kFieldArray = 29
};

const int kMaxFieldNestingDepth = 8;
const int kScriptFieldMetaFlags = 0x800;

// One declared field as the queue builder sees it.
struct TransferFieldInfo
{
    MonoClassField* field = nullptr;
    MonoClass* fieldClass = nullptr;
    int typeCode = 0;
    uint32_t fieldFlags = 0;
    const char* name = "";
    int metaFlags = 0;
};

// Fills a field's record from the runtime's description.
TransferFieldInfo DescribeField(MonoClassField* field);

// Writes info.metaFlags. The depth-limit error is logged only while
// depthLimitReported is clear, which it then sets.
bool ShouldTransferField(bool& depthLimitReported, MonoClass* declaringClass, int depth, TransferFieldInfo& info,
                         const CommonScriptingClasses& common);

// A serializable class of one of the loader's assemblies.
bool CanTransferTypeAsNestedObject(MonoClass* klass, const MonoManager* loader);

// True for System.Collections.Generic.List`1 instances of the core library.
bool IsGenericListClass(MonoClass* klass);

// "PPtr<$Name>": a growing string, so a long class name cannot overflow.
std::string CalculateMonoPPtrTypeString(MonoClass* klass);

#include "Runtime/Mono/ScriptFieldCommands.h"

#include <cstring>
#include <string>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/SerializableFieldRules.h"
#include "Runtime/Mono/TransferPPtrToMonoObject.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Backend/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapperFields.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const CommonScriptingClasses& Common()
{
    static const CommonScriptingClasses empty{};
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses() : empty;
}

char* FieldAddress(const SerializationCommandArguments& arguments, const RuntimeSerializationCommandInfo& run)
{
    return run.target.data + arguments.info.offset - (run.target.isManagedObject ? 0 : scripting_object_header_size());
}

void StoreReference(const RuntimeSerializationCommandInfo& run, void* address, MonoObject* value)
{
    if (run.target.isManagedObject)
        scripting_object_set_field_reference(reinterpret_cast<MonoObject*>(run.target.data), address, value);
    else
        scripting_generic_store(address, value);
}

template<class T> struct IsRead : std::false_type {};
template<bool kSwap> struct IsRead<StreamedBinaryRead<kSwap>> : std::true_type {};

// ---- Commands ---------------------------------------------------------------

template<class T, class Value>
void TransferBuiltin(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    if (run.target.data == nullptr)
        return;
    static_cast<T*>(run.transfer)->Transfer(*reinterpret_cast<Value*>(FieldAddress(arguments, run)), arguments.info.fieldName);
}

template<class T, class Value>
void TransferBuiltinAlign(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    TransferBuiltin<T, Value>(arguments, run);
    static_cast<T*>(run.transfer)->Align();
}

template<class T>
void TransferString(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    T& transfer = *static_cast<T*>(run.transfer);
    void* address = FieldAddress(arguments, run);
    std::string text;
    if constexpr (IsRead<T>::value)
    {
        // The visitor checks the stored length against the bytes left.
        transfer.Transfer(text, arguments.info.fieldName);
        StoreReference(run, address, reinterpret_cast<MonoObject*>(scripting_string_new(text.data(), unsigned(text.size()))));
    }
    else
    {
        MonoString* value = *reinterpret_cast<MonoString**>(address);
        if (value != nullptr)
            text = scripting_cpp_string_for(value);
        transfer.Transfer(text, arguments.info.fieldName);
    }
}

template<class T>
void TransferEngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    T& transfer = *static_cast<T*>(run.transfer);
    void* address = FieldAddress(arguments, run);
    PPtr<Object> reference;
    if constexpr (IsRead<T>::value)
    {
        transfer.Transfer(reference, arguments.info.fieldName);
        StoreReference(run, address,
                       TransferPPtrToMonoObject(reference.GetInstanceID(), arguments.info.fieldClass, nullptr,
                                                TransferInstructionFlags(transfer.GetFlags())));
    }
    else
    {
        MonoObject* wrapper = *reinterpret_cast<MonoObject**>(address);
        reference.SetInstanceID(wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0);
        transfer.Transfer(reference, arguments.info.fieldName);
    }
}

template<class T>
void TransferManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    GeneralMonoObject nested;
    nested.klass = arguments.info.fieldClass;
    if (run.target.data == nullptr)
    {
        if (arguments.info.typeCode == kFieldClass)
            nested.data = reinterpret_cast<char*>(scripting_object_new(nested.klass));
    }
    else if (arguments.info.typeCode == kFieldValueType)
    {
        nested.data = FieldAddress(arguments, run);
        nested.isManagedObject = false;
    }
    else
    {
        void* address = FieldAddress(arguments, run);
        MonoObject* object = *reinterpret_cast<MonoObject**>(address);
        if (object == nullptr)
        {
            object = scripting_object_new(nested.klass);
            MonoException* exception = nullptr;
            scripting_object_invoke_default_constructor(object, &exception);
            if (exception != nullptr)
                Scripting::LogException(exception, 0);
            StoreReference(run, address, object);
        }
        nested.data = reinterpret_cast<char*>(object);
    }

    CommandIterator& outer = *run.iterator;
    const SerializationCommand* begin = outer.next;
    const SerializationCommand* end = begin + arguments.info.nestedCommandCount;
    outer.next = end;
    CommandIterator inner{begin, end};
    RuntimeSerializationCommandInfo nestedRun{nested, &inner, run.transfer};
    while (inner.next != inner.end)
    {
        const SerializationCommand& command = *inner.next++;
        command.function(command.arguments, nestedRun);
    }
}

template<class T>
void InvokeHook(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    const bool call = IsRead<T>::value ? arguments.afterDeserialize : arguments.beforeSerialize;
    if (!call || run.target.data == nullptr)
        return;
    ScriptingInvocationNoArgs invocation(arguments.method);
    invocation.object = reinterpret_cast<MonoObject*>(run.target.data);
    invocation.objectInstanceIDContextForProfiler = run.target.isManagedObject;
    invocation.Invoke();
}

// ---- Emission ---------------------------------------------------------------

template<class T>
SerializationCommandFunction SerializationFunctionFor(const TransferFieldInfo& field, StaticTransferFieldInfo& info,
                                                      const CommonScriptingClasses& common)
{
    switch (field.typeCode)
    {
    case kFieldBoolean: info.metaFlags |= 0x100; return &TransferBuiltinAlign<T, uint8_t>;
    case kFieldChar: return &TransferBuiltinAlign<T, uint16_t>;
    case kFieldInt8: return &TransferBuiltinAlign<T, int8_t>;
    case kFieldUInt8: return &TransferBuiltinAlign<T, uint8_t>;
    case kFieldInt16: return &TransferBuiltinAlign<T, int16_t>;
    case kFieldUInt16: return &TransferBuiltinAlign<T, uint16_t>;
    case kFieldInt32: return &TransferBuiltin<T, int32_t>;
    case kFieldUInt32: return &TransferBuiltin<T, uint32_t>;
    case kFieldInt64: return &TransferBuiltin<T, long long>;
    case kFieldUInt64: return &TransferBuiltin<T, unsigned long long>;
    case kFieldFloat: return &TransferBuiltin<T, float>;
    case kFieldDouble: return &TransferBuiltin<T, double>;
    case kFieldString: return &TransferString<T>;
    default: break;
    }
    MonoClass* klass = field.fieldClass;
    if (klass == nullptr)
        return nullptr;
    if (klass == common.vector3) return &TransferBuiltin<T, Vector3f>;
    if (klass == common.vector2) return &TransferBuiltin<T, Vector2f>;
    if (klass == common.vector4) return &TransferBuiltin<T, Vector4f>;
    if (klass == common.rect) return &TransferBuiltin<T, Rectf>;
    if (klass == common.quaternion) return &TransferBuiltin<T, Quaternionf>;
    if (klass == common.matrix4x4) return &TransferBuiltin<T, Matrix4x4f>;
    if (klass == common.bounds) return &TransferBuiltin<T, AABB>;
    if (klass == common.color) return &TransferBuiltin<T, ColorRGBAf>;
    if (klass == common.color32) return &TransferBuiltin<T, ColorRGBA32>;
    if (klass == common.layerMask) return &TransferBuiltin<T, uint32_t>;
    if (scripting_class_is_enum(klass))
    {
        MonoClass* underlying = scripting_class_enum_baseclass(klass);
        if (underlying == common.int32)
            return &TransferBuiltin<T, int32_t>;
        if (underlying == common.byte)
            return &TransferBuiltinAlign<T, uint8_t>;
        ErrorString((std::string("Unsupported enum type '") + scripting_class_get_name(klass) + "' used for field '" +
                    field.name + "' in class '" + scripting_class_get_name(scripting_field_get_parent(field.field)) + "'").c_str());
        return nullptr;
    }
    if (field.typeCode == kFieldClass && common.engineObject != nullptr &&
        scripting_class_is_subclass_of(klass, common.engineObject))
        return &TransferEngineObject<T>;
    return nullptr;
}

template<class T>
void AppendHook(MonoClass* klass, const CommonScriptingClasses& common, ScriptingMethodMono base, bool before,
                SerializationCommandQueue& queue)
{
    if (common.iSerializationCallbackReceiver == nullptr || base.IsNull() ||
        !scripting_class_is_subclass_of(klass, common.iSerializationCallbackReceiver))
        return;
    MonoObject* probe = scripting_object_new(klass);
    ScriptingMethodMono method = scripting_object_get_virtual_method(probe, base);
    if (method.IsNull())
        return;
    SerializationCommand command;
    command.function = &InvokeHook<T>;
    command.arguments.method = method;
    command.arguments.beforeSerialize = before;
    command.arguments.afterDeserialize = !before;
    queue.push_back(command);
}

template<class T>
void EmitField(const TransferFieldInfo& field, int depth, SerializationCommandQueue& queue, bool& depthLimitReported,
               const CommonScriptingClasses& common)
{
    // Arrays and lists: not transferred by this queue builder yet.
    if (field.typeCode == kFieldArray || IsGenericListClass(field.fieldClass))
        return;
    SerializationCommand command;
    StaticTransferFieldInfo& info = command.arguments.info;
    info.field = field.field;
    info.fieldName = field.name;
    info.fieldClass = field.fieldClass;
    info.typeCode = field.typeCode;
    info.offset = scripting_field_get_offset(field.field);
    info.metaFlags = field.metaFlags;
    command.function = SerializationFunctionFor<T>(field, info, common);
    if (command.function != nullptr)
    {
        queue.push_back(command);
        return;
    }
    if ((field.typeCode != kFieldValueType && field.typeCode != kFieldClass) ||
        !CanTransferTypeAsNestedObject(field.fieldClass))
        return;
    SerializationCommandQueue nested;
    BuildSerializationCommandQueueFor<T>(field.fieldClass, depth + 1, nested, depthLimitReported, false);
    info.nestedCommandCount = int(nested.size());
    command.function = &TransferManagedObject<T>;
    queue.push_back(command);
    queue.insert(queue.end(), nested.begin(), nested.end());
}
} // namespace

template<> TransferRequestSignature SignatureOf<StreamedBinaryRead<false>>() { return {1, 0}; }
template<> TransferRequestSignature SignatureOf<StreamedBinaryRead<true>>() { return {2, 0}; }
template<> TransferRequestSignature SignatureOf<StreamedBinaryWrite<false>>() { return {3, 0}; }

template<class T>
void BuildSerializationCommandQueueFor(MonoClass* klass, int depth, SerializationCommandQueue& queue,
                                       bool& depthLimitReported, bool isBaseClass)
{
    const CommonScriptingClasses& common = Common();
    if (!isBaseClass)
        AppendHook<T>(klass, common, common.onBeforeSerialize, true, queue);
    MonoClass* parent = scripting_class_get_parent(klass);
    if (parent != nullptr && parent != common.dazuRavodorud && parent != common.scriptableObject &&
        parent != common.systemObject)
        BuildSerializationCommandQueueFor<T>(parent, depth, queue, depthLimitReported, true);
    std::vector<MonoClassField*> fields;
    scripting_class_get_fields(klass, fields);
    for (MonoClassField* handle : fields)
    {
        TransferFieldInfo field = DescribeField(handle);
        if (ShouldTransferField(depthLimitReported, klass, depth, field, common))
            EmitField<T>(field, depth, queue, depthLimitReported, common);
    }
    if (!isBaseClass)
        AppendHook<T>(klass, common, common.onAfterDeserialize, false, queue);
}

void DeleteCachedSerializationData(CachedSerializationData* data)
{
    delete data;
}

const SerializationCommandQueue* FindCommandsInCache(const MonoScriptCache* cache, TransferRequestSignature signature,
                                                     bool& depthLimitReported)
{
    if (cache == nullptr)
        return nullptr;
    CachedSerializationData* data = cache->serializationData.load(std::memory_order_acquire);
    while (data == nullptr)
    {
        CachedSerializationData* built = new CachedSerializationData;
        bool reported = depthLimitReported;
        auto add = [&](TransferRequestSignature kind, auto builder) {
            built->signatures[built->count] = kind;
            builder(cache->klass, 0, built->queues[built->count], reported, false);
            ++built->count;
        };
        add(SignatureOf<StreamedBinaryRead<false>>(), &BuildSerializationCommandQueueFor<StreamedBinaryRead<false>>);
        add(SignatureOf<StreamedBinaryWrite<false>>(), &BuildSerializationCommandQueueFor<StreamedBinaryWrite<false>>);
        depthLimitReported = reported;
        CachedSerializationData* expected = nullptr;
        if (cache->serializationData.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            data = built;
        else
        {
            delete built;
            data = cache->serializationData.load(std::memory_order_acquire);
        }
    }
    for (int i = 0; i < data->count; ++i)
        if (data->signatures[i] == signature)
            return &data->queues[i];
    return nullptr;
}

template<class T>
void TransferScriptingObject(T& transfer, MonoObject* instance, MonoClass* klass, const MonoScriptCache* cache)
{
    bool depthLimitReported = false;
    const SerializationCommandQueue* queue = FindCommandsInCache(cache, SignatureOf<T>(), depthLimitReported);
    SerializationCommandQueue temporary;
    if (queue == nullptr)
    {
        bool reported = false;
        BuildSerializationCommandQueueFor<T>(klass, 0, temporary, reported, false);
        queue = &temporary;
    }
    GeneralMonoObject target{true, reinterpret_cast<char*>(instance), klass};
    CommandIterator iterator{queue->data(), queue->data() + queue->size()};
    RuntimeSerializationCommandInfo run{target, &iterator, &transfer};
    while (iterator.next != iterator.end)
    {
        const SerializationCommand& command = *iterator.next++;
        command.function(command.arguments, run);
    }
}

bool CheckManagedValueLayouts(const CommonScriptingClasses& common)
{
    // The value commands read these structs in place with the engine types' routines.
    const struct
    {
        MonoClass* klass;
        const char* name;
        int engineSize;
    } layouts[] = {
        {common.vector2, "Vector2", int(sizeof(Vector2f))},       {common.vector3, "Vector3", int(sizeof(Vector3f))},
        {common.vector4, "Vector4", int(sizeof(Vector4f))},       {common.rect, "Rect", int(sizeof(Rectf))},
        {common.quaternion, "Quaternion", int(sizeof(Quaternionf))}, {common.matrix4x4, "Matrix4x4", int(sizeof(Matrix4x4f))},
        {common.bounds, "Bounds", int(sizeof(AABB))},             {common.color, "Color", int(sizeof(ColorRGBAf))},
        {common.color32, "Color32", int(sizeof(ColorRGBA32))},    {common.layerMask, "LayerMask", int(sizeof(uint32_t))},
    };
    bool matching = true;
    for (const auto& each : layouts)
    {
        if (each.klass == nullptr)
            continue;
        const int managedSize = scripting_class_instance_size(each.klass) - scripting_object_header_size();
        if (managedSize != each.engineSize)
        {
            ErrorString((std::string("TovixEngine.") + each.name + " is " + std::to_string(managedSize) +
                         " bytes but the engine stores " + std::to_string(each.engineSize))
                            .c_str());
            matching = false;
        }
    }
    return matching;
}

#define INSTANTIATE_SCRIPT_FIELD_TRANSFER(T)                                                                          \
    template void BuildSerializationCommandQueueFor<T>(MonoClass*, int, SerializationCommandQueue&, bool&, bool);  \
    template void TransferScriptingObject<T>(T&, MonoObject*, MonoClass*, const MonoScriptCache*);
INSTANTIATE_SCRIPT_FIELD_TRANSFER(StreamedBinaryRead<false>)
INSTANTIATE_SCRIPT_FIELD_TRANSFER(StreamedBinaryRead<true>)
INSTANTIATE_SCRIPT_FIELD_TRANSFER(StreamedBinaryWrite<false>)

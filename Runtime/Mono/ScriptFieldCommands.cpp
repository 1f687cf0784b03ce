/*
 * Compiles a script class into a flat queue of commands, one queue per visitor kind, and runs such
 * a queue against an object to read, write, describe or remap its fields. BuildQueue walks the
 * class and its bases, EmitField picks the command for a stored field, and a nested object's
 * commands follow its own command, which counts them. FindCommandsInCache builds the published
 * kinds together, merges neighbouring commands and publishes the result with one atomic exchange.
 * TransferScriptingObject takes a queue from there or builds a temporary one, then hands it to
 * RunCommands.
 */
#include "Runtime/Mono/ScriptFieldCommands.h"

#include <cstring>
#include <string>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptCollectionCommands.h"
#include "Runtime/Mono/ScriptFieldCommandSupport.h"
#include "Runtime/Mono/ScriptFieldTreeNodes.h"
#include "Runtime/Mono/ScriptNativeClassCommands.h"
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
// Known while compiling, so the per-object path folds its queue slot.
template<class T>
constexpr TransferRequestSignature kSignatureOf{};
// The first value is the kind; the second marks a visitor that wants references alone, which among
// these six is the remap. Cache lookups compare signatures, so the kind numbers have to stay
// distinct.
template<> constexpr TransferRequestSignature kSignatureOf<StreamedBinaryRead<false>>{1, 0};
template<> constexpr TransferRequestSignature kSignatureOf<StreamedBinaryRead<true>>{2, 0};
template<> constexpr TransferRequestSignature kSignatureOf<StreamedBinaryWrite<false>>{3, 0};
template<> constexpr TransferRequestSignature kSignatureOf<SafeBinaryRead>{5, 0};
template<> constexpr TransferRequestSignature kSignatureOf<ProxyTransfer>{6, 0};
template<> constexpr TransferRequestSignature kSignatureOf<RemapPPtrTransfer>{7, 1};

// The slot the cache's population gives each kind, tried first.
constexpr int PublishedSlotOf(TransferRequestSignature signature)
{
    // Mirrors the order of the add calls in FindCommandsInCache. Kind 2, the
    // StreamedBinaryRead<true> one, has no slot and falls through to 4, where the signature found
    // is kind 5. Callers therefore compare the signature before they use the slot.
    return signature.kind == 1 ? 0 : signature.kind == 3 ? 1 : signature.kind == 6 ? 2 : signature.kind == 7 ? 3 : 4;
}
} // namespace

// The same constants as functions, for code that cannot reach this file's unnamed namespace.
template<> TransferRequestSignature SignatureOf<StreamedBinaryRead<false>>() { return kSignatureOf<StreamedBinaryRead<false>>; }
template<> TransferRequestSignature SignatureOf<StreamedBinaryRead<true>>() { return kSignatureOf<StreamedBinaryRead<true>>; }
template<> TransferRequestSignature SignatureOf<StreamedBinaryWrite<false>>() { return kSignatureOf<StreamedBinaryWrite<false>>; }
template<> TransferRequestSignature SignatureOf<SafeBinaryRead>() { return kSignatureOf<SafeBinaryRead>; }
template<> TransferRequestSignature SignatureOf<ProxyTransfer>() { return kSignatureOf<ProxyTransfer>; }
template<> TransferRequestSignature SignatureOf<RemapPPtrTransfer>() { return kSignatureOf<RemapPPtrTransfer>; }

namespace
{
// Instance ID of the object whose hooks may run on this thread; 0 means no owner was named. Being
// thread-local, it lets a loading thread and the main thread have different owners at once.
thread_local int tHookOwner = 0;
} // namespace

// The initializer saves the enclosing owner before the body replaces it, so scopes can nest:
// inside a scope for 12, one for 30 saves 12 and puts it back on leaving.
ScriptHookOwnerScope::ScriptHookOwnerScope(int instanceID) : m_Previous(tHookOwner)
{
    tHookOwner = instanceID;
}

ScriptHookOwnerScope::~ScriptHookOwnerScope()
{
    tHookOwner = m_Previous;
}

// With no owner named the answer is false and hooks run. Otherwise the ID is looked up afresh on
// each call, so InvokeHook notices an owner that an earlier hook destroyed while the queue was
// still running.
bool ScriptHookOwnerScope::OwnerGone()
{
    return tHookOwner != 0 && Object::IDToPointer(tHookOwner) == nullptr;
}

namespace
{
// What a queue is built against: the common classes and assemblies of the
// script manager that loaded the class, whichever manager is current (a tool
// may have made another one meanwhile), and where fields that get no command
// are listed, when someone asks.
struct QueueBuild
{
    // Held by reference, so the classes have to outlive the build.
    const CommonScriptingClasses& common;
    // Null when no manager loaded the class and there is no current one either; it is handed on to
    // CanTransferTypeAsNestedObject.
    const MonoManager* loader;
    // Null for an ordinary build; FindUnstoredScriptFields passes a list.
    std::vector<std::string>* unstored;
};

QueueBuild QueueBuildFor(MonoClass* klass, std::vector<std::string>* unstored)
{
    // Static because the returned QueueBuild refers to it after this function has ended.
    static const CommonScriptingClasses empty{};
    const MonoManager* loader = klass != nullptr ? MonoManagerThatLoaded(scripting_class_get_image(klass)) : nullptr;
    if (loader == nullptr)
        loader = GetMonoManagerPtr();
    return {loader != nullptr ? loader->GetCommonClasses() : empty, loader, unstored};
}

// Declared ahead because BuildQueue, EmitField and EmitCollection call one another: a nested class
// or a collection's element class gets a queue of its own. The depth counts nesting, not
// inheritance, so a base class is built at the depth of the class derived from it.
template<class T>
void BuildQueue(MonoClass* klass, int depth, SerializationCommandQueue& queue, bool& depthLimitReported, bool isBaseClass,
                const QueueBuild& build);

using namespace ScriptFields;

// ---- Commands ---------------------------------------------------------------

// Flattened: the value's read or write is a few instructions once the
// reader's fast path is inlined with the value's size known.
template<class T, class Value>
[[gnu::flatten]] void TransferBuiltin(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    T& transfer = *static_cast<T*>(run.transfer);
    if constexpr (kTypeTree<T>)
    {
        // Without an instance a default value still describes the field.
        Value value{};
        // DescribeFields runs the queue with null target data, so the address may be worked out
        // only after this test; offsetting a null pointer would give a bogus one.
        Value& described = run.target.data != nullptr ? *reinterpret_cast<Value*>(FieldAddress(arguments, run)) : value;
        DescribeValue(transfer, described, arguments.info.fieldName, arguments.info.metaFlags);
        return;
    }
    if (run.target.data == nullptr)
        return;
    transfer.Transfer(*reinterpret_cast<Value*>(FieldAddress(arguments, run)), arguments.info.fieldName,
                      arguments.info.metaFlags);
}

// For values narrower than four bytes. The alignment follows even when there was no target to
// transfer, and it is why these commands are absent from the table in StoredAsInMemoryBytes: their
// stored form can be longer than the value in memory.
template<class T, class Value>
void TransferBuiltinAlign(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    TransferBuiltin<T, Value>(arguments, run);
    static_cast<T*>(run.transfer)->Align();
}

// Strings cannot change, so a field already holding the stored text keeps
// its string instead of a new one per read (checked for ASCII text only).
bool HoldsText(MonoString* current, const std::string& text)
{
    // Compares a count of UTF-16 units with a count of bytes, which agree for ASCII. Other text
    // either fails here or at the first byte of 0x80 and above, and the caller then stores a new
    // string. A null field is not the same as an empty text, so it gets an empty string.
    if (current == nullptr || scripting_string_length(current) != int(text.size()))
        return false;
    const uint16_t* units = scripting_string_chars(current);
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80 || units[i] != static_cast<unsigned char>(text[i]))
            return false;
    return true;
}

// Goes through a std::string in both directions. When writing or describing, a null field or a
// missing target gives the empty text, so a stored null string comes back as an empty one. A
// type-tree guided read that finds no such field leaves the string in place.
template<class T>
void TransferString(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    T& transfer = *static_cast<T*>(run.transfer);
    std::string text;
    void* address = run.target.data != nullptr ? FieldAddress(arguments, run) : nullptr;
    if constexpr (!kReadsValues<T>)
    {
        MonoString* value = address != nullptr ? *reinterpret_cast<MonoString**>(address) : nullptr;
        if (value != nullptr)
            text = scripting_cpp_string_for(value);
    }
    // The visitor checks a stored length against the bytes left.
    const bool found = TransferFound(transfer, text, arguments.info.fieldName, "string", arguments.info.metaFlags);
    if constexpr (kReadsValues<T>)
    {
        // The text is compared first because a store costs a new managed string and a write
        // barrier. On repeated reads of unchanged ASCII data neither is needed.
        if (found && address != nullptr && !HoldsText(*reinterpret_cast<MonoString**>(address), text))
            StoreReference(run.target, address,
                           reinterpret_cast<MonoObject*>(scripting_string_new(text)));
    }
}

// What the remap of a reference field reads from the visitor, read once per
// run of fields (nothing in a run pushes or pops meta flags).
struct ReferenceRemap
{
    // These four are a snapshot. It holds for one run because TransferManagedObject, which pushes
    // and pops meta flags for the remap, is a command of its own and ends the run.
    ReferenceRemapFunction* function;
    int metaFlags;
    int flags;
    bool writeBack;

    explicit ReferenceRemap(const RemapPPtrTransfer& transfer)
        : function(transfer.GetGenerateIDFunctor()), metaFlags(transfer.GetMetaFlags()), flags(transfer.GetFlags()),
          writeBack(transfer.IsWritingBack())
    {
    }

    // The visitor's reference transfer, without a meta-flag push per field.
    void Field(const StaticTransferFieldInfo& info, const GeneralMonoObject& target, char* base) const
    {
        void* address = base + info.offset;
        MonoObject* held = *reinterpret_cast<MonoObject**>(address);
        // A null field takes part as ID 0, so the functor is asked about it too.
        const int heldID = held != nullptr ? WrapperInstanceID(held) : 0;
        // The call is made even when its answer is dropped below, since a functor may be there
        // just to collect the IDs. Combining the flags here stands in for pushing the field's
        // flags on the visitor and popping them again.
        const int answer = function->GenerateInstanceID(heldID, metaFlags | info.metaFlags);
        // Without write-back the old reference is stored again: one whose object is gone becomes null.
        const int instanceID = writeBack ? answer : heldID;
        // The usual case in a remap that changes nothing: the same ID and a wrapper still tied to
        // its object, so no lookup and no write barrier. An equal ID alone is not enough, because
        // the wrapper of a destroyed object keeps its ID and has to be replaced.
        if (instanceID == heldID && HoldsLiveWrapperOf(held, instanceID, flags))
            return;
        StoreReference(target, address,
                       TransferPPtrToMonoObject(instanceID, info.fieldClass, nullptr, TransferInstructionFlags(flags)));
    }
};

// Field offsets count from here: a nested value type has no header.
inline char* FieldBase(const GeneralMonoObject& target)
{
    // Managed field offsets include the object header. With a 16-byte header, a field at offset 20
    // of a nested value type lies 20 - 16 = 4 bytes into the data, while in a managed object it
    // lies at 20. Subtracting once here lets the remap add plain offsets per field.
    return target.data - (target.isManagedObject ? 0 : scripting_object_header_size());
}

// Stores an engine object field as an instance ID behind a PPtr. The remap works on the field
// directly and returns early; reading turns the ID into a wrapper that suits the field's class;
// the other kinds take the ID from the held wrapper and leave the field alone.
template<class T>
void TransferEngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    T& transfer = *static_cast<T*>(run.transfer);
    void* address = run.target.data != nullptr ? FieldAddress(arguments, run) : nullptr;
    if constexpr (kRemap<T>)
    {
        if (address != nullptr)
            ReferenceRemap(transfer).Field(arguments.info, run.target, FieldBase(run.target));
        return;
    }
    PPtr<Object> reference;
    if constexpr (!kReadsValues<T>)
    {
        MonoObject* wrapper = address != nullptr ? *reinterpret_cast<MonoObject**>(address) : nullptr;
        reference.SetInstanceID(wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0);
    }
    const bool found = TransferFound(transfer, reference, arguments.info.fieldName, arguments.info.typeName.c_str(),
                                     arguments.info.metaFlags);
    // A field missing from the stored data keeps its reference. When the held wrapper already
    // belongs to the ID read, the store is skipped, which also keeps the wrapper's identity for
    // script code.
    if (found && address != nullptr && kReadsValues<T> &&
        !HoldsLiveWrapperOf(*reinterpret_cast<MonoObject**>(address), reference.GetInstanceID(), transfer.GetFlags()))
        StoreReference(run.target, address,
                       TransferPPtrToMonoObject(reference.GetInstanceID(), arguments.info.fieldClass, nullptr,
                                                TransferInstructionFlags(transfer.GetFlags())));
}

// The nested object a field's commands work on; every kind fills a null
// class-typed field.
GeneralMonoObject NestedTarget(const SerializationCommandArguments& arguments, const RuntimeSerializationCommandInfo& run)
{
    // The class is set before the branches, as each of them returns with it and two create their
    // object from it.
    GeneralMonoObject nested;
    nested.klass = arguments.info.fieldClass;
    if (run.target.data == nullptr)
    {
        // Reached while describing without an instance. The object made here belongs to no field
        // and has no constructor run. Its data is not null, so the fields inside it take the
        // ordinary path below, and a null class-typed field among them does get a constructed
        // object.
        if (arguments.info.typeCode == kFieldClass)
            nested.data = reinterpret_cast<char*>(scripting_object_new(nested.klass));
        else
            nested.isManagedObject = false;
        return nested;
    }
    void* address = FieldAddress(arguments, run);
    if (arguments.info.typeCode == kFieldValueType)
    {
        // A value type lies inside its container, so the target points into the container's memory
        // and has no header. StoreReference and FieldAddress both depend on the flag being cleared
        // here.
        nested.data = static_cast<char*>(address);
        nested.isManagedObject = false;
        return nested;
    }
    MonoObject* object = *reinterpret_cast<MonoObject**>(address);
    if (object == nullptr)
    {
        // Filling the null before the commands run gives them something to work on and hangs the
        // new object from its field. It happens for writes as well, so a null nested object is
        // stored as a default-constructed one, and the field is no longer null afterwards.
        object = NewConstructedObject(nested.klass);
        StoreReference(run.target, address, object);
    }
    nested.data = reinterpret_cast<char*>(object);
    return nested;
}

template<class T>
void TransferManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    T& transfer = *static_cast<T*>(run.transfer);
    const StaticTransferFieldInfo& info = arguments.info;
    // Has to come before any return: it moves the caller's iterator past the nested range. Without
    // it the caller would go on to run the nested commands against the outer object, using offsets
    // that belong to another class.
    const SerializationCommand* nested = TakeNestedCommands(arguments, run);
    const GeneralMonoObject target = NestedTarget(arguments, run);
    if constexpr (kSafeRead<T>)
    {
        ConversionFunction* converter = nullptr;
        const int result = transfer.BeginTransfer(info.fieldName, info.typeName.c_str(), &converter, true);
        // Nothing of that name was stored and nothing was begun, so there is no EndTransfer here.
        // The nested object keeps its values, but NestedTarget has already replaced a null field
        // by a new object.
        if (result == 0)
            return;
        if (result > 0)
            RunCommands(nested, info.nestedCommandCount, target, run.transfer);
        else if (converter != nullptr && target.data != nullptr)
            converter(target.data, transfer);
        transfer.EndTransfer();
    }
    else if constexpr (kTypeTree<T>)
    {
        transfer.BeginTransfer(info.fieldName, info.typeName.c_str(), target.data, info.metaFlags);
        RunCommands(nested, info.nestedCommandCount, target, run.transfer);
        transfer.EndTransfer();
    }
    else if constexpr (kRemap<T>)
    {
        // Pushed for the nested range as a whole; each ReferenceRemap made inside it reads the
        // combined flags from the visitor.
        transfer.PushMetaFlag(info.metaFlags);
        RunCommands(nested, info.nestedCommandCount, target, run.transfer);
        transfer.PopMetaFlag();
    }
    else
        RunCommands<T>(nested, info.nestedCommandCount, target, run.transfer);
}

// Adjacent fields whose stored bytes are their memory: one copy for all.
template<class T>
void TransferValueRun(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    // The command is a copy of the run's first one, so its offset is where the block starts, and
    // runBytes covers the fields merged into it.
    T& transfer = *static_cast<T*>(run.transfer);
    char* address = FieldAddress(arguments, run);
    if constexpr (kStreamedRead<T>)
        transfer.GetCachedReader().Read(address, size_t(arguments.info.runBytes));
    else
        transfer.GetCachedWriter().Write(address, size_t(arguments.info.runBytes));
}

// The bytes of a single-field command whose value is stored exactly as it
// lies in memory in native byte order with nothing after it; else 0.
template<class T>
int StoredAsInMemoryBytes(SerializationCommandFunction function)
{
    // Commands are recognised by their function pointer, so the queue needs no extra marking. A
    // type left out, such as a 64-bit integer or Matrix4x4f, yields 0 and just keeps its own
    // command. Adding one is right only if its stored bytes equal its memory and no alignment
    // follows.
    const struct
    {
        SerializationCommandFunction function;
        int bytes;
    } kinds[] = {
        {&TransferBuiltin<T, int32_t>, 4},      {&TransferBuiltin<T, float>, 4},       {&TransferBuiltin<T, double>, 8},
        {&TransferBuiltin<T, Vector2f>, 8},     {&TransferBuiltin<T, Vector3f>, 12},   {&TransferBuiltin<T, Vector4f>, 16},
        {&TransferBuiltin<T, Quaternionf>, 16}, {&TransferBuiltin<T, Rectf>, 16},      {&TransferBuiltin<T, ColorRGBAf>, 16},
        {&TransferBuiltin<T, ColorRGBA32>, 4},  {&TransferBuiltin<T, BitField>, 4},    {&TransferBuiltin<T, AABB>, 24},
    };
    for (const auto& kind : kinds)
        if (kind.function == function)
            return kind.bytes;
    return 0;
}

// Merges runs of such commands at adjacent offsets of the top-level object
// into one block command; nested ranges are copied as they are, so their
// counts stay right. Only for native byte order.
template<class T>
void MergeValueRuns(SerializationCommandQueue& queue)
{
    SerializationCommandQueue merged;
    merged.reserve(queue.size());
    for (size_t i = 0; i < queue.size();)
    {
        const SerializationCommand& first = queue[i];
        int bytes = StoredAsInMemoryBytes<T>(first.function);
        size_t next = i + 1;
        if (bytes == 0)
        {
            // A command that cannot merge is copied with its nested range and skipped as a block.
            // Commands inside it are not looked at, since merging them would make the count in
            // front of them wrong.
            next += size_t(first.arguments.info.nestedCommandCount);
            merged.insert(merged.end(), queue.begin() + i, queue.begin() + next);
            i = next;
            continue;
        }
        while (next < queue.size())
        {
            // Worked example: a Vector3 at offset 24 gives 12 bytes, a float at 36 fits since 24 +
            // 12 = 36 and makes 16, an int at 40 makes 20. Padding ends a run: after an int at 16
            // the next byte is 20, so a double at 24 starts a new one. A hook yields 0 and ends it
            // too, which keeps it in its place.
            const int more = StoredAsInMemoryBytes<T>(queue[next].function);
            if (more == 0 || queue[next].arguments.info.offset != first.arguments.info.offset + bytes)
                break;
            bytes += more;
            ++next;
        }
        merged.push_back(first);
        if (next > i + 1)
        {
            // A run of one keeps its own function; there is nothing to gain from the block copy.
            merged.back().function = &TransferValueRun<T>;
            merged.back().arguments.info.runBytes = bytes;
        }
        i = next;
    }
    queue.swap(merged);
}

// Reference fields side by side in one object: one command remaps them all.
// The fields after the first follow it in the queue as its nested commands.
void RemapReferenceRun(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    // Taken before the null check so the caller's loop skips these commands in either case. They
    // are not executed; only their field information is read below.
    const SerializationCommand* rest = TakeNestedCommands(arguments, run);
    if (run.target.data == nullptr)
        return;
    const ReferenceRemap remap(*static_cast<RemapPPtrTransfer*>(run.transfer));
    char* base = FieldBase(run.target);
    remap.Field(arguments.info, run.target, base);
    for (int i = 0; i < arguments.info.nestedCommandCount; ++i)
        remap.Field(rest[i].arguments.info, run.target, base);
}

// Turns each run of reference-field commands in [begin, end) into one run
// command, looking into nested objects' ranges; a run never leaves the range
// of the object its first field belongs to. Counts and order stay as built.
void MergeReferenceRuns(SerializationCommandQueue& queue, size_t begin, size_t end)
{
    for (size_t i = begin; i < end;)
    {
        SerializationCommand& first = queue[i];
        const int nested = first.arguments.info.nestedCommandCount;
        if (first.function != &TransferEngineObject<RemapPPtrTransfer>)
        {
            // The recursion gets just the nested range, so references at the end of a nested
            // object cannot join those that follow it in the outer one, whose offsets count from a
            // different base.
            if (nested > 0)
                MergeReferenceRuns(queue, i + 1, i + 1 + size_t(nested));
            i += 1 + size_t(nested);
            continue;
        }
        size_t next = i + 1;
        while (next < end && queue[next].function == &TransferEngineObject<RemapPPtrTransfer>)
            ++next;
        if (next > i + 1)
        {
            // Three references at positions 4, 5 and 6 become a run at 4 with a nested count of 2.
            // No command is added or removed, so the counts of the enclosing commands stay valid.
            // Unlike value runs, the offsets need not touch, because each field is still handled
            // by itself.
            first.function = &RemapReferenceRun;
            first.arguments.info.nestedCommandCount = int(next - i - 1);
        }
        i = next;
    }
}

// Which hooks fire depends on the visitor: reads call the one after deserializing, writes the one
// before serializing. The remap calls the one before, and the one after as well if it writes back,
// so the script can rebuild its own state from the changed references. Describing calls neither,
// nor does a run without an instance.
template<class T>
void InvokeHook(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& run)
{
    bool call = false;
    if constexpr (kReadsValues<T>)
        call = arguments.afterDeserialize;
    else if constexpr (kWrite<T>)
        call = arguments.beforeSerialize;
    else if constexpr (kRemap<T>)
        call = arguments.beforeSerialize || static_cast<T*>(run.transfer)->IsWritingBack();
    if (!call || run.target.data == nullptr || ScriptHookOwnerScope::OwnerGone())
        return;
    ScriptingInvocationNoArgs invocation(arguments.method);
    invocation.object = reinterpret_cast<MonoObject*>(run.target.data);
    invocation.objectInstanceIDContextForProfiler = run.target.isManagedObject;
    invocation.Invoke();
}

// ---- Emission ---------------------------------------------------------------

// The command of a single field, or the element command of a collection.
template<class T, bool kElement>
struct CommandsFor
{
    // For four bytes and more, despite the name: 64-bit integers, vectors and matrices come this
    // way too. As an element it yields the same command as ValueAligned; the two differ for single
    // fields, where only the other one aligns after the value.
    template<class Value>
    static SerializationCommandFunction Value32()
    {
        if constexpr (kElement)
            return &TransferFieldArray<T, PrimitiveElements<Value>>;
        else
            return &TransferBuiltin<T, Value>;
    }
    template<class Value>
    static SerializationCommandFunction ValueAligned()
    {
        if constexpr (kElement)
            return &TransferFieldArray<T, PrimitiveElements<Value>>;
        else
            return &TransferBuiltinAlign<T, Value>;
    }
    static SerializationCommandFunction String()
    {
        if constexpr (kElement)
            return &TransferFieldArray<T, StringElements>;
        else
            return &TransferString<T>;
    }
    template<class Record>
    static SerializationCommandFunction NativeClass()
    {
        if constexpr (kElement)
            return &TransferFieldArray<T, NativeClassElements<Record>>;
        else
            return &TransferSimpleNativeClass<T, Record>;
    }
    static SerializationCommandFunction EngineObject()
    {
        if constexpr (kElement)
            return &TransferFieldArray<T, EngineObjectElements>;
        else
            return &TransferEngineObject<T>;
    }
};

// Null when the type has no command of its own; holdsReferences tells
// whether its values can hold engine object references.
template<class T, bool kElement>
SerializationCommandFunction SerializationFunctionFor(MonoClass* klass, int typeCode, const char* fieldName,
                                                      MonoClassField* field, StaticTransferFieldInfo& info,
                                                      bool& holdsReferences, const CommonScriptingClasses& common)
{
    typedef CommandsFor<T, kElement> Commands;
    holdsReferences = false;
    switch (typeCode)
    {
    // A boolean is transferred as one byte like kFieldUInt8; the added meta flag is what sets it
    // apart.
    case kFieldBoolean: info.metaFlags |= 0x100; return Commands::template ValueAligned<uint8_t>();
    case kFieldChar: return Commands::template ValueAligned<uint16_t>();
    case kFieldInt8: return Commands::template ValueAligned<int8_t>();
    case kFieldUInt8: return Commands::template ValueAligned<uint8_t>();
    case kFieldInt16: return Commands::template ValueAligned<int16_t>();
    case kFieldUInt16: return Commands::template ValueAligned<uint16_t>();
    case kFieldInt32: return Commands::template Value32<int32_t>();
    case kFieldUInt32: return Commands::template Value32<uint32_t>();
    case kFieldInt64: return Commands::template Value32<long long>();
    case kFieldUInt64: return Commands::template Value32<unsigned long long>();
    case kFieldFloat: return Commands::template Value32<float>();
    case kFieldDouble: return Commands::template Value32<double>();
    case kFieldString: return Commands::String();
    default: break;
    }
    // Has to precede the comparisons: a common class that was not found is null, and a null class
    // would match it.
    if (klass == nullptr)
        return nullptr;
    if (klass == common.vector3) return Commands::template Value32<Vector3f>();
    if (klass == common.vector2) return Commands::template Value32<Vector2f>();
    if (klass == common.vector4) return Commands::template Value32<Vector4f>();
    if (klass == common.rect) return Commands::template Value32<Rectf>();
    if (klass == common.quaternion) return Commands::template Value32<Quaternionf>();
    if (klass == common.matrix4x4) return Commands::template Value32<Matrix4x4f>();
    if (klass == common.bounds) return Commands::template Value32<AABB>();
    if (klass == common.color) return Commands::template Value32<ColorRGBAf>();
    if (klass == common.color32) return Commands::template Value32<ColorRGBA32>();
    if (klass == common.layerMask) return Commands::template Value32<BitField>();
    // Enums are stored as their underlying integer, and just int and byte are supported. Any other
    // underlying type is logged with its field and yields null, so the caller gets no command from
    // here.
    if (scripting_class_is_enum(klass))
    {
        MonoClass* underlying = scripting_class_enum_baseclass(klass);
        if (underlying == common.int32)
            return Commands::template Value32<int32_t>();
        if (underlying == common.byte)
            return Commands::template ValueAligned<uint8_t>();
        ErrorString((std::string("Unsupported enum type '") + scripting_class_get_name(klass) + "' used for field '" +
                    fieldName + "' in class '" + scripting_class_get_name(scripting_field_get_parent(field)) + "'").c_str());
        return nullptr;
    }
    if (klass == common.animationCurve) return Commands::template NativeClass<AnimationCurveTpl<float>>();
    if (klass == common.gradient) return Commands::template NativeClass<GradientNEW>();
    if (klass == common.rectOffset) return Commands::template NativeClass<RectOffset>();
    if (klass == common.guiStyle)
    {
        holdsReferences = true;
        return Commands::template NativeClass<GUIStyle>();
    }
    if (typeCode == kFieldClass && common.engineObject != nullptr && scripting_class_is_subclass_of(klass, common.engineObject))
    {
        // For a references-only visitor the callers drop a command that leaves this flag false.
        // The type name set next replaces the plain class name, so the stored type says that the
        // field is a reference.
        holdsReferences = true;
        info.typeName = CalculateMonoPPtrTypeString(klass);
        return Commands::EngineObject();
    }
    return nullptr;
}

template<class T>
void AppendHook(MonoClass* klass, const CommonScriptingClasses& common, ScriptingMethodMono base, bool before,
                SerializationCommandQueue& queue)
{
    if (common.iSerializationCallbackReceiver == nullptr || base.IsNull() ||
        !scripting_class_is_subclass_of(klass, common.iSerializationCallbackReceiver))
        return;
    // The object exists just to look up the override its class supplies for the interface method;
    // its constructor is not run. Resolving it at build time spares each later transfer the
    // lookup.
    MonoObject* probe = scripting_object_new(klass);
    ScriptingMethodMono method = scripting_object_get_virtual_method(probe, base);
    if (method.IsNull())
        return;
    SerializationCommand command;
    command.function = &InvokeHook<T>;
    // A non-null method is also how RunCommands tells a hook from a field once stored data is
    // lost: fields are skipped from then on, hooks still run.
    command.arguments.method = method;
    command.arguments.beforeSerialize = before;
    command.arguments.afterDeserialize = !before;
    queue.push_back(command);
}

// The array behind a collection field: for a list, its backing array.
bool DescribeCollection(const TransferFieldInfo& field, StaticTransferFieldInfo& info)
{
    MonoType* arrayType = scripting_field_get_type(field.field);
    if (field.typeCode != kFieldArray)
    {
        // A list is handled through its own fields: the array it holds and the number of elements
        // in use, which can be smaller than the array. If either field is missing, the collection
        // gets no command.
        MonoClassField* items = scripting_class_get_field_from_name(field.fieldClass, "_items");
        MonoClassField* size = scripting_class_get_field_from_name(field.fieldClass, "_size");
        if (items == nullptr || size == nullptr)
            return false;
        arrayType = scripting_field_get_type(items);
        info.listItemsOffset = scripting_field_get_offset(items);
        info.listSizeOffset = scripting_field_get_offset(size);
    }
    if (scripting_type_get_type(arrayType) != kFieldArray)
        return false;
    info.elementClass = scripting_type_get_class_or_element_class(arrayType);
    if (info.elementClass == nullptr)
        return false;
    // Replaces the field's own class as element type. For int[][] the element is again an array,
    // which has no element command and is no nested object, so EmitCollection reports the field as
    // unstored.
    info.elementTypeCode = scripting_type_get_type(scripting_class_get_type(info.elementClass));
    info.typeName = scripting_class_get_name(info.elementClass);
    return true;
}

// A field the rules store that the kind's queue has no command for.
void ReportUnstored(const TransferFieldInfo& field, const QueueBuild& build)
{
    if (build.unstored != nullptr)
        build.unstored->push_back(std::string(scripting_class_get_name(scripting_field_get_parent(field.field))) + "." +
                                  field.name);
}

template<class T>
void EmitCollection(const TransferFieldInfo& field, int depth, SerializationCommand& command, SerializationCommandQueue& queue,
                    const QueueBuild& build)
{
    StaticTransferFieldInfo& info = command.arguments.info;
    if (!DescribeCollection(field, info))
    {
        ReportUnstored(field, build);
        return;
    }
    // The collection command handles the count and the array; elementCommand, chosen next, handles
    // the elements.
    command.function = &TransferLinearCollection<T>;
    bool holdsReferences = false;
    info.elementCommand = SerializationFunctionFor<T, true>(info.elementClass, info.elementTypeCode, field.name, field.field,
                                                            info, holdsReferences, build.common);
    if (info.elementCommand != nullptr)
    {
        // The remap has nothing to do in an array of plain numbers, so no command is queued and
        // its cost per object is nil.
        if (!SignatureOf<T>().referencesOnly || holdsReferences)
            queue.push_back(command);
        return;
    }
    if ((info.elementTypeCode != kFieldValueType && info.elementTypeCode != kFieldClass) ||
        !CanTransferTypeAsNestedObject(info.elementClass, build.loader))
    {
        ReportUnstored(field, build);
        return;
    }
    // The element queue keeps a depth-limit flag of its own.
    SerializationCommandQueue elements;
    // Separate from the caller's flag, so reaching the depth limit inside the elements does not
    // mark it as reported for the fields that follow.
    bool elementReported = false;
    BuildQueue<T>(info.elementClass, depth + 1, elements, elementReported, false, build);
    // Other kinds keep the collection even when its element class has no stored fields, since the
    // element count is still part of the data.
    if (SignatureOf<T>().referencesOnly && elements.empty())
        return;
    info.elementCommand = &TransferManagedObjectElements<T>;
    info.nestedCommandCount = int(elements.size());
    queue.push_back(command);
    queue.insert(queue.end(), elements.begin(), elements.end());
}

template<class T>
void EmitField(const TransferFieldInfo& field, int depth, SerializationCommandQueue& queue, bool& depthLimitReported,
               const QueueBuild& build)
{
    // Starts as a plain command with no nested ones; the branches below fill in the function and
    // the count and append it once it is complete.
    SerializationCommand command;
    StaticTransferFieldInfo& info = command.arguments.info;
    info.field = field.field;
    info.fieldName = field.name;
    info.fieldClass = field.fieldClass;
    info.typeCode = field.typeCode;
    info.offset = scripting_field_get_offset(field.field);
    info.metaFlags = field.metaFlags;
    info.elementClass = field.fieldClass;
    info.elementTypeCode = field.typeCode;
    if (field.fieldClass != nullptr)
        info.typeName = scripting_class_get_name(field.fieldClass);
    // Tested first because a list is a class as well and would otherwise be taken for a nested
    // object.
    if (field.typeCode == kFieldArray || IsGenericListClass(field.fieldClass))
    {
        EmitCollection<T>(field, depth, command, queue, build);
        return;
    }
    bool holdsReferences = false;
    command.function = SerializationFunctionFor<T, false>(field.fieldClass, field.typeCode, field.name, field.field, info,
                                                          holdsReferences, build.common);
    if (command.function != nullptr)
    {
        if (!SignatureOf<T>().referencesOnly || holdsReferences)
            queue.push_back(command);
        return;
    }
    if ((field.typeCode != kFieldValueType && field.typeCode != kFieldClass) ||
        !CanTransferTypeAsNestedObject(field.fieldClass, build.loader))
    {
        ReportUnstored(field, build);
        return;
    }
    SerializationCommandQueue nested;
    BuildQueue<T>(field.fieldClass, depth + 1, nested, depthLimitReported, false, build);
    // A hook counts as a command here. A nested class without references but with callbacks
    // therefore stays in the remap's queue, and its hooks are called.
    if (SignatureOf<T>().referencesOnly && nested.empty())
        return;
    // The nested commands follow their owner directly. A class with an int a, a nested object n
    // holding x and y, and a string s gives a, n with count 2, x, y, s. Deeper levels are already
    // counted, because nested holds their commands too.
    info.nestedCommandCount = int(nested.size());
    command.function = &TransferManagedObject<T>;
    queue.push_back(command);
    queue.insert(queue.end(), nested.begin(), nested.end());
}

// The order is the stored order: the hook before serializing, the fields of the bases from the
// topmost down, the class's own fields, then the hook after deserializing. Changing it changes the
// layout that streamed data, which carries no names, is read by.
template<class T>
void BuildQueue(MonoClass* klass, int depth, SerializationCommandQueue& queue, bool& depthLimitReported, bool isBaseClass,
                const QueueBuild& build)
{
    const CommonScriptingClasses& common = build.common;
    // Hooks are added for the class itself and not again for its bases; the virtual lookup already
    // finds the override that applies.
    if (!isBaseClass)
        AppendHook<T>(klass, common, common.onBeforeSerialize, true, queue);
    MonoClass* parent = scripting_class_get_parent(klass);
    // The walk stops below these classes, whose own fields are not script fields to store.
    if (parent != nullptr && parent != common.dazuRavodorud && parent != common.scriptableObject &&
        parent != common.systemObject)
        BuildQueue<T>(parent, depth, queue, depthLimitReported, true, build);
    std::vector<MonoClassField*> fields;
    scripting_class_get_fields(klass, fields);
    for (MonoClassField* handle : fields)
    {
        TransferFieldInfo field = DescribeField(handle);
        if (ShouldTransferField(depthLimitReported, klass, depth, field, common))
            EmitField<T>(field, depth, queue, depthLimitReported, build);
    }
    if (!isBaseClass)
        AppendHook<T>(klass, common, common.onAfterDeserialize, false, queue);
}
} // namespace

template<class T>
void BuildSerializationCommandQueueFor(MonoClass* klass, int depth, SerializationCommandQueue& queue,
                                       bool& depthLimitReported, bool isBaseClass)
{
    BuildQueue<T>(klass, depth, queue, depthLimitReported, isBaseClass, QueueBuildFor(klass, nullptr));
}

void FindUnstoredScriptFields(MonoClass* klass, std::vector<std::string>& fieldNames)
{
    SerializationCommandQueue queue;
    bool depthLimitReported = false;
    // Uses a writing kind because it does not drop fields without references, so what gets listed
    // is what has no command. The queue itself is thrown away. Names are appended, and fields of
    // nested and element classes are included.
    BuildQueue<StreamedBinaryWrite<false>>(klass, 0, queue, depthLimitReported, false, QueueBuildFor(klass, &fieldNames));
}

// The queues that FindCommandsInCache returns lie inside this data, so no transfer may still be
// using them. Null is accepted.
void DeleteCachedSerializationData(CachedSerializationData* data)
{
    delete data;
}

namespace
{
// Runs the type-tree queue without an instance to record the class's current layout under a root
// node. The safe read compares stored data with this tree to see whether it can be read as a plain
// stream.
void DescribeFields(MonoClass* klass, const SerializationCommandQueue& proxyQueue, TypeTree& tree)
{
    ProxyTransfer proxy(tree, 0, nullptr, 0);
    proxy.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, 0);
    RunCommands(proxyQueue.data(), int(proxyQueue.size()), GeneralMonoObject{true, nullptr, klass}, &proxy);
    proxy.EndTransfer();
}
} // namespace

const SerializationCommandQueue* FindCommandsInCache(const MonoScriptCache* cache, TransferRequestSignature signature,
                                                     bool& depthLimitReported)
{
    if (cache == nullptr)
        return nullptr;
    // The acquire load pairs with the publishing exchange below: a thread that sees the pointer
    // also sees the finished queues and tree behind it.
    CachedSerializationData* data = cache->serializationData.load(std::memory_order_acquire);
    const int slot = PublishedSlotOf(signature);
    if (data != nullptr && slot < data->count && data->signatures[slot] == signature)
        return &data->queues[slot];
    // Several threads may build at once without a lock. Each fills private data, and the exchange
    // decides which of them is kept.
    while (data == nullptr)
    {
        CachedSerializationData* built = new CachedSerializationData;
        // One flag is shared by the five builds, so a depth limit reported for one kind is not
        // reported again for the next.
        bool reported = depthLimitReported;
        auto add = [&](TransferRequestSignature kind, auto builder) {
            built->signatures[built->count] = kind;
            builder(cache->klass, 0, built->queues[built->count], reported, false);
            ++built->count;
        };
        // The order of these calls fixes the slots: PublishedSlotOf and the fixed index 2 given to
        // DescribeFields both rely on it. Value runs are merged for the native streamed kinds
        // alone; the type-tree kinds handle fields by name and need one command per field.
        add(SignatureOf<StreamedBinaryRead<false>>(), &BuildSerializationCommandQueueFor<StreamedBinaryRead<false>>);
        MergeValueRuns<StreamedBinaryRead<false>>(built->queues[built->count - 1]);
        add(SignatureOf<StreamedBinaryWrite<false>>(), &BuildSerializationCommandQueueFor<StreamedBinaryWrite<false>>);
        MergeValueRuns<StreamedBinaryWrite<false>>(built->queues[built->count - 1]);
        add(SignatureOf<ProxyTransfer>(), &BuildSerializationCommandQueueFor<ProxyTransfer>);
        add(SignatureOf<RemapPPtrTransfer>(), &BuildSerializationCommandQueueFor<RemapPPtrTransfer>);
        MergeReferenceRuns(built->queues[built->count - 1], 0, built->queues[built->count - 1].size());
        add(SignatureOf<SafeBinaryRead>(), &BuildSerializationCommandQueueFor<SafeBinaryRead>);
        depthLimitReported = reported;
        DescribeFields(cache->klass, built->queues[2], built->fieldsTree);
        CachedSerializationData* expected = nullptr;
        if (cache->serializationData.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            data = built;
        else
        {
            // Another thread published first. Nobody else has seen this data, so it can be
            // deleted, and the winner's is used instead.
            delete built;
            data = cache->serializationData.load(std::memory_order_acquire);
        }
    }
    // Reached after a build or when the slot did not match. A kind that is not published, such as
    // StreamedBinaryRead<true>, finds nothing here, and null sends the caller to a temporary
    // queue.
    for (int i = 0; i < data->count; ++i)
        if (data->signatures[i] == signature)
            return &data->queues[i];
    return nullptr;
}

namespace
{
// Kept out of line: the cached path then owns no queue to destroy.
template<class T>
[[gnu::noinline]] void RunTemporaryQueue(T& transfer, const GeneralMonoObject& target)
{
    // Built anew on each call and freed at the end, for objects without a cache and for kinds that
    // are not published. References are merged as in the cache; values stay one command per field,
    // which gives the same result.
    SerializationCommandQueue temporary;
    bool reported = false;
    BuildSerializationCommandQueueFor<T>(target.klass, 0, temporary, reported, false);
    if constexpr (kRemap<T>)
        MergeReferenceRuns(temporary, 0, temporary.size());
    RunCommands<T>(temporary.data(), int(temporary.size()), target, &transfer);
}
} // namespace

template<class T>
void TransferScriptingObject(T& transfer, MonoObject* instance, MonoClass* klass, const MonoScriptCache* cache)
{
    // Memory allocated while the fields transfer is the managed domain's.
    const bool pushed = push_allocation_root(GetMonoDomainAllocationRoot(), false);
    bool depthLimitReported = false;
    if constexpr (kSafeRead<T>)
    {
        // Data stored in the class's current layout needs no lookups.
        if (FindCommandsInCache(cache, SignatureOf<T>(), depthLimitReported) != nullptr)
        {
            const CachedSerializationData& data = *cache->serializationData.load(std::memory_order_acquire);
            auto streamed = [&](auto& reader) { TransferScriptingObject(reader, instance, klass, cache); };
            // When the reader accepts the tree, it calls the lambda with a streamed reader, and
            // this function runs again for that kind on the same object. If it returns false, the
            // fields are looked up one by one below.
            if (transfer.ReadRemainingChildrenStreamed(data.fieldsTree, streamed))
            {
                if (pushed)
                    pop_allocation_root();
                return;
            }
        }
    }
    // Once published, the kind's queue sits in its slot: taken without the search.
    const SerializationCommandQueue* queue = nullptr;
    if (const CachedSerializationData* data =
            cache != nullptr ? cache->serializationData.load(std::memory_order_acquire) : nullptr)
    {
        // The slot is a compile-time constant here, leaving one load and one comparison in the
        // common case. An empty cache or a mismatch goes to the full search, which also builds the
        // data.
        constexpr int slot = PublishedSlotOf(kSignatureOf<T>);
        if (slot < data->count && data->signatures[slot] == kSignatureOf<T>)
            queue = &data->queues[slot];
    }
    if (queue == nullptr)
        queue = FindCommandsInCache(cache, kSignatureOf<T>, depthLimitReported);
    // The target is made here, after the calls above, so it is passed in
    // registers instead of being stored and reloaded at another width.
    if (queue != nullptr)
        RunCommands<T>(queue->data(), int(queue->size()), GeneralMonoObject{true, reinterpret_cast<char*>(instance), klass},
                       &transfer);
    else
        RunTemporaryQueue(transfer, GeneralMonoObject{true, reinterpret_cast<char*>(instance), klass});
    if (pushed)
        pop_allocation_root();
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
        {common.color32, "Color32", int(sizeof(ColorRGBA32))},    {common.layerMask, "LayerMask", int(sizeof(BitField))},
    };
    bool matching = true;
    for (const auto& each : layouts)
    {
        // A class that was not found has no layout to compare and does not count as a mismatch.
        if (each.klass == nullptr)
            continue;
        // The instance size includes the object header, the engine's struct has none. With a
        // 16-byte header a Vector3 has an instance size of 28, and 28 - 16 = 12 matches three
        // floats. After a mismatch the loop goes on, so one call reports them all.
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

// The templates are defined in this source file, so code elsewhere can link only against the kinds
// instantiated here. A new visitor needs a line below as well as a signature above.
#define INSTANTIATE_SCRIPT_FIELD_TRANSFER(T)                                                                          \
    template void BuildSerializationCommandQueueFor<T>(MonoClass*, int, SerializationCommandQueue&, bool&, bool);  \
    template void TransferScriptingObject<T>(T&, MonoObject*, MonoClass*, const MonoScriptCache*);
INSTANTIATE_SCRIPT_FIELD_TRANSFER(StreamedBinaryRead<false>)
INSTANTIATE_SCRIPT_FIELD_TRANSFER(StreamedBinaryRead<true>)
INSTANTIATE_SCRIPT_FIELD_TRANSFER(StreamedBinaryWrite<false>)
INSTANTIATE_SCRIPT_FIELD_TRANSFER(SafeBinaryRead)
INSTANTIATE_SCRIPT_FIELD_TRANSFER(ProxyTransfer)
INSTANTIATE_SCRIPT_FIELD_TRANSFER(RemapPPtrTransfer)

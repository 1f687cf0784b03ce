/*
 * Carries remote procedure calls between managed scripts and the network bit stream. When sending,
 * the arguments are checked against the declaration of the named method and written once,
 * whichever number of scripts on the game object have it. When receiving, one handler serves every
 * call name: it reads the header, may forward the call to a single player, checks the arguments in
 * a dry run, relays the whole message and only then invokes the method. Sender and receiver must
 * agree on the order and encoding of arguments, as no type information is written. The network
 * code reaches these functions through a table of host calls filled at the end.
 */
#include "Runtime/Network/ScriptRPC.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Transport/BitStream.h"
#include "Runtime/Network/Transport/RakPeerInterface.h"
#include "Runtime/Network/Transport/StringCompressor.h"
#include "Runtime/Scripting/ScriptingProfilerSamples.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <mono/jit/jit.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <cstring>
#include <set>
#include <vector>

// ECMA-335 element types of the parameters an RPC may declare.
enum
{
    // These codes are compared with what the runtime reports for a type, so the numbers must not
    // be renumbered. The byte code is accepted only for array elements; a plain byte parameter
    // falls into the default case of both the writing and the reading switch.
    kTypeBoolean = 2,
    kTypeU1 = 5,
    kTypeI4 = 8,
    kTypeR4 = 12,
    kTypeString = 14,
    kTypeValueType = 17,
    kTypeSZArray = 29
};

// Both limits bind two places at once. The string limit is given to the encoder and to the
// decoder, so the two ends have to be changed together. The argument limit sizes the array of
// values in UnpackAndInvokeRPCMethod, and ReadRPCArguments refuses a method that declares more.
enum
{
    kMaxRPCStringCharacters = 4096,
    kMaxRPCArguments = 32 // the most a received call is read for
};

// Null while there is no scripting manager, so the callers test the result before they look up a
// class.
static const CommonScriptingClasses* Classes()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager ? &manager->GetCommonClasses() : nullptr;
}

// Values on a plain linear allocator of 1024-byte temporary blocks, freed together.
class ArgumentBlocks
{
public:
    // Every pointer handed out dies here. The object must therefore outlive the managed invocation
    // that reads the values.
    ~ArgumentBlocks()
    {
        for (void* block : m_Blocks)
            TOVIX_FREE(kMemTempAlloc, block);
    }
    void* Allocate(size_t size)
    {
        // Rounds up to a multiple of 16, which keeps each value aligned within its block: 4
        // becomes 16, 16 stays 16 and 20 becomes 32.
        size = (size + 15) & ~size_t(15);
        // A value that does not fit starts a new block and the rest of the old one is left unused.
        // Old blocks are never moved or grown, so pointers given out earlier stay valid. A
        // standard block holds 64 values of 16 bytes.
        if (m_Blocks.empty() || m_Used + size > m_BlockSize)
        {
            // A request above 1024 bytes gets a block of exactly its rounded size. The size and
            // the used count describe the last block only.
            m_BlockSize = size > size_t(kBlockSize) ? size : size_t(kBlockSize);
            m_Blocks.push_back(TOVIX_MALLOC(kMemTempAlloc, m_BlockSize));
            m_Used = 0;
        }
        void* result = static_cast<char*>(m_Blocks.back()) + m_Used;
        m_Used += size;
        // Cleared memory means that a value the stream could not fill reads as zero, not as
        // leftovers of an earlier allocation.
        std::memset(result, 0, size);
        return result;
    }

private:
    enum { kBlockSize = 1024 };
    std::vector<void*> m_Blocks;
    size_t m_Used = 0;
    size_t m_BlockSize = kBlockSize;
};

// The value types an RPC accepts, and their sizes in memory.
static bool IsSupportedValueClass(MonoClass* klass, const CommonScriptingClasses& classes)
{
    // The class is tested for null first, so that a null class cannot match a common class that
    // was not found.
    return klass && (klass == classes.networkPlayer || klass == classes.networkViewID || klass == classes.vector3 ||
                     klass == classes.quaternion);
}

static bool IsSupportedArrayElement(MonoClass* element, const CommonScriptingClasses& classes)
{
    if (element == nullptr)
        return false;
    // Strings and other references are left out because arrays travel as raw element memory, and a
    // reference means nothing in another process.
    const int code = scripting_type_get_type(scripting_class_get_type(element));
    return code == kTypeBoolean || code == kTypeU1 || code == kTypeI4 || code == kTypeR4 ||
           IsSupportedValueClass(element, classes);
}

// Works in both directions: a packer built for writing takes the value from data, one built for
// reading stores into it. A class outside the four leaves the stream and data untouched, so
// callers check with IsSupportedValueClass first.
static void SerializeValue(BitstreamPacker& packer, MonoClass* klass, void* data, const CommonScriptingClasses& classes)
{
    if (klass == classes.networkPlayer)
        packer.Serialize(*static_cast<int32_t*>(data));
    else if (klass == classes.networkViewID)
        packer.Serialize(*static_cast<NetworkViewID*>(data));
    else if (klass == classes.vector3)
        packer.Serialize(*static_cast<Vector3f*>(data), 0.0f);
    else if (klass == classes.quaternion)
        packer.Serialize(*static_cast<Quaternionf*>(data), 0.0f);
}

static void PackString(RakNet::BitStream& stream, MonoString* text)
{
    // The length is measured in UTF-8 bytes, not in characters: 1366 characters of three bytes
    // each make 4098 bytes and exceed the limit of 4095.
    const std::string utf8 = MonoStringToCpp(text);
    if (utf8.size() > 4095)
        ErrorString("Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
    RakNet::StringCompressor::Instance()->EncodeString(utf8.c_str(), kMaxRPCStringCharacters, &stream);
}

static MonoString* UnpackString(RakNet::BitStream& stream)
{
    std::string utf8;
    // A null result is an ordinary value for the caller, which passes it to the script as a null
    // string.
    if (!RakNet::StringCompressor::Instance()->DecodeString(&utf8, kMaxRPCStringCharacters, &stream))
        return nullptr;
    return scripting_string_new(utf8);
}

// 1 found, 0 the script has no such method, -1 an error (logged).
static int FindRPCMethod(Object& object, const std::string& name, ScriptingMethodMono& out, Object* context)
{
    // The context serves only to tie the log messages to an object. It may be null, which gives ID
    // 0.
    const int contextID = context ? context->GetInstanceID() : 0;
    if (!object.IsDerivedFrom(ClassID(DazuRavodorud)))
    {
        DebugStringToFile("RPC call failed because the observed object is not a script.", 0, __FILE__, __LINE__,
                          kLogModeError, contextID);
        return -1;
    }
    DazuRavodorud& script = static_cast<DazuRavodorud&>(object);
    const ScriptingMethodMono method = script.FindMethod(name.c_str());
    const CommonScriptingClasses* classes = Classes();
    // A method is callable by name from the network only with the RPC attribute. Finding one
    // without it is an error and ends the caller's search, even if another component has a marked
    // method of that name.
    if (!method.IsNull())
    {
        if (classes && scripting_method_has_attribute(method, classes->rpc))
        {
            out = method;
            return 1;
        }
        DebugStringToFile(Format("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add the RPC attribute in front of the function declaration",
                                 name.c_str(), script.GetScriptClassName().c_str()).c_str(),
                          0, __FILE__, __LINE__, kLogModeError, contextID);
        return -1;
    }
    // The method was not found. With a live instance the script is loaded and truly lacks it, so 0
    // lets the caller try the next script. Without an instance nothing can be said about its
    // methods, and that counts as an error.
    if (script.GetInstance() != nullptr)
        return 0;
    DebugStringToFile(Format("RPC call failed because the script couldn't be loaded. The function was '%s'.", name.c_str()).c_str(),
                      0, __FILE__, __LINE__, kLogModeError, contextID);
    return -1;
}

// Validates (and, with write, encodes) the arguments against one method.
static bool PackRPCParameters(ScriptingMethodMono method, RakNet::BitStream& stream, MonoArray* arguments,
                              Object* context, bool write)
{
    const CommonScriptingClasses* classes = Classes();
    if (classes == nullptr)
        return false;
    const int contextID = context ? context->GetInstanceID() : 0;
    const char* methodName = scripting_method_get_name(method);
    const size_t supplied = scripting_array_length_safe(arguments);
    const int declared = scripting_method_get_argument_count(method);
    // Logs the reason and yields false, so that each rejection below is a single return.
    auto fail = [&](const std::string& text) {
        DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kLogModeError, contextID);
        return false;
    };
    // One argument fewer than declared passes for now, since the last parameter may be the message
    // info that the receiver fills in. With 3 declared, 3 or 2 supplied go on to the loop, while 1
    // or 4 fail here.
    if (supplied != size_t(declared) && supplied + 1 != size_t(declared))
        return fail(Format("Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc declaration. Expected %d but got %zd parameters.",
                           methodName, declared, supplied));
    // The packer, PackString and the raw array writes all append to this one stream, so the
    // arguments lie in declaration order.
    BitstreamPacker packer(stream, false);
    for (int i = 0; i < declared; ++i)
    {
        MonoType* declaredType = scripting_method_get_nth_argumenttype(method, i);
        const int declaredCode = scripting_type_get_type(declaredType);
        MonoClass* declaredClass = scripting_class_from_type(declaredType);
        // Reached only when one argument is missing, at the last parameter: with 3 declared and 2
        // supplied, at index 2. Nothing is written for the message info, and the reader must not
        // expect anything in its place.
        if (size_t(i) == supplied)
        {
            if (declaredCode == kTypeValueType && declaredClass == classes->networkMessageInfo)
                return true;
            return fail(Format("Sending RPC '%s' failed because the number of supplied parameters doesn't match the RPC declaration. Expected %d but got %zd parameters.",
                               methodName, declared, supplied));
        }
        // The elements are object references, so numbers and structures arrive boxed and are
        // unboxed below before they are written.
        MonoObject* argument = *static_cast<MonoObject**>(scripting_array_element_ptr(arguments, i, sizeof(MonoObject*)));
        if (argument == nullptr)
            return fail(Format("Sending RPC failed because '%s' parameter %d was null", methodName, i));
        MonoClass* givenClass = scripting_object_get_class(argument);
        const int givenCode = scripting_type_get_type(scripting_class_get_type(givenClass));
        // No conversion is made: an int (8) given for a float (12) is refused, because the
        // receiver would read its bits as a float. All structures share code 17 and all arrays
        // code 29, so for these the classes are compared too; otherwise a Vector3 would pass for a
        // Quaternion.
        if (givenCode != declaredCode || (declaredCode == kTypeValueType && givenClass != declaredClass) ||
            (declaredCode == kTypeSZArray && givenClass != declaredClass))
            return fail(Format("Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. Expected '%s' but got '%s'",
                               methodName, i, scripting_class_get_name(declaredClass), scripting_class_get_name(givenClass)));
        switch (declaredCode)
        {
        case kTypeBoolean:
            if (write)
            {
                bool value = *static_cast<MonoBoolean*>(scripting_object_unbox(argument)) != 0;
                packer.Serialize(value);
            }
            break;
        case kTypeI4:
            if (write)
                packer.Serialize(*static_cast<int32_t*>(scripting_object_unbox(argument)));
            break;
        case kTypeR4:
            if (write)
                packer.Serialize(*static_cast<float*>(scripting_object_unbox(argument)), 0.0f);
            break;
        case kTypeString:
            if (write)
                PackString(stream, reinterpret_cast<MonoString*>(argument));
            break;
        case kTypeValueType:
            // This also turns down a message info supplied by the caller: it is not among the four
            // classes that can be written, and is only accepted by being left out.
            if (!IsSupportedValueClass(declaredClass, *classes))
                return fail(Format("Sending RPC failed because '%s' parameter %d (%s) is not supported.", methodName, i,
                                   scripting_class_get_name(declaredClass)));
            if (write)
                SerializeValue(packer, declaredClass, scripting_object_unbox(argument), *classes);
            break;
        case kTypeSZArray:
        {
            MonoClass* element = scripting_type_get_class_or_element_class(declaredType);
            if (!IsSupportedArrayElement(element, *classes))
                return fail(Format("Sending RPC failed because '%s' parameter %d (%s) is not supported.", methodName, i,
                                   scripting_class_get_name(declaredClass)));
            if (write)
            {
                MonoArray* array = reinterpret_cast<MonoArray*>(argument);
                const int elementSize = scripting_array_element_size(givenClass);
                const uint32_t count = uint32_t(scripting_array_length(array));
                // An array is its element count followed by the elements' memory as it stands.
                // Three ints take 4 bytes for the count and 12 for the data. The count must come
                // first, as the reader uses it to check the size before it creates an array.
                stream.Write(count);
                // An empty array has no element 0 whose address could be taken, so only its count
                // is written.
                if (count > 0)
                    stream.Write(static_cast<const char*>(scripting_array_element_ptr(array, 0, elementSize)),
                                 unsigned(count * uint32_t(elementSize)));
            }
            break;
        }
        default:
            return fail(Format("Sending RPC failed because '%s' parameter %d (%s) is not supported.", methodName, i,
                               scripting_class_get_name(declaredClass)));
        }
    }
    return true;
}

// Every script on the game object that has the method must accept the arguments, since the sender
// cannot tell which one will take the call at the other end. On false the stream may already hold
// part of a call and must not be sent.
static bool PackRPCParametersForGameObject(Tovix::GameObject& go, const std::string& name, RakNet::BitStream& stream,
                                           ScriptingArrayPtr arguments, Object* context)
{
    bool found = false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != ClassID(DazuRavodorud))
            continue;
        ScriptingMethodMono method;
        const int result = FindRPCMethod(go.GetComponentAtIndex(i), name, method, context);
        if (result == 0)
            continue;
        // FindRPCMethod has logged the cause already, so this returns without a second message.
        if (result < 0)
            return false;
        // Written once, for the first script; the others only check.
        if (!PackRPCParameters(method, stream, arguments, context, !found))
            return false;
        found = true;
    }
    if (!found)
        DebugStringToFile(Format("RPC call failed because the function '%s' does not exist in the any script attached to'%s'",
                                 name.c_str(), go.GetName()).c_str(),
                          0, __FILE__, __LINE__, kLogModeError, context ? context->GetInstanceID() : 0);
    return found;
}

// Reads one call's arguments by the method's declaration into values. With
// values null it only checks that they are all there and makes no managed
// object: the server checks so before it passes a call on or keeps it.
static bool ReadRPCArguments(ScriptingMethodMono method, RakNet::BitStream& stream, const SystemAddress& sender,
                             const NetworkViewID& viewID, RakNetTime timestamp, ArgumentBlocks& blocks, void** values)
{
    const CommonScriptingClasses* classes = Classes();
    if (classes == nullptr)
        return false;
    const int declared = scripting_method_get_argument_count(method);
    // The caller's array has room for 32 values; a longer declaration is turned away before
    // anything is stored.
    if (declared > kMaxRPCArguments)
        return false;
    BitstreamPacker packer(stream, true);
    for (int i = 0; i < declared; ++i)
    {
        MonoType* type = scripting_method_get_nth_argumenttype(method, i);
        const int code = scripting_type_get_type(type);
        MonoClass* klass = scripting_class_from_type(type);
        // What the invocation expects differs by kind: for a value type the address of its data,
        // for a string or an array the managed object itself. Each case below stores the one that
        // fits.
        void* value = nullptr;
        switch (code)
        {
        case kTypeBoolean:
        {
            MonoBoolean* flag = static_cast<MonoBoolean*>(blocks.Allocate(sizeof(MonoBoolean)));
            // The packer works on a C++ bool, so the result goes through a local one before it is
            // stored as the runtime's own boolean type.
            bool read = false;
            packer.Serialize(read);
            *flag = read ? 1 : 0;
            value = flag;
            break;
        }
        case kTypeI4:
        {
            int32_t* number = static_cast<int32_t*>(blocks.Allocate(4));
            packer.Serialize(*number);
            value = number;
            break;
        }
        case kTypeR4:
        {
            float* number = static_cast<float*>(blocks.Allocate(4));
            packer.Serialize(*number, 0.0f);
            value = number;
            break;
        }
        case kTypeString:
            // Both branches must consume the same bits, or the argument after the string would be
            // read from a different place in the check than in the invocation.
            if (values)
                value = UnpackString(stream);
            else
            {
                // A string that does not decode becomes null for the script: not a fault.
                std::string skipped;
                RakNet::StringCompressor::Instance()->DecodeString(&skipped, kMaxRPCStringCharacters, &stream);
            }
            break;
        case kTypeValueType:
            // The message info is not in the stream; it is put together from what is known about
            // the call. A timestamp of 2500 becomes 2.5, and the sender is -1 when there is no
            // manager.
            if (klass == classes->networkMessageInfo)
            {
                NetworkMessageInfo* info = static_cast<NetworkMessageInfo*>(blocks.Allocate(sizeof(NetworkMessageInfo)));
                info->timestamp = double(timestamp) / 1000.0;
                NetworkManager* manager = GetNetworkManagerPtr();
                info->sender = manager ? manager->GetIndexFromSystemAddress(sender) : -1;
                info->viewID = viewID;
                value = info;
            }
            else if (IsSupportedValueClass(klass, *classes))
            {
                // The four floats of a quaternion fill these 16 bytes completely. A larger
                // supported class would need this size raised.
                value = blocks.Allocate(16);
                SerializeValue(packer, klass, value, *classes);
            }
            else
                return false;
            break;
        case kTypeSZArray:
        {
            MonoClass* element = scripting_type_get_class_or_element_class(type);
            uint32_t count = 0;
            // The element type is tested first, so the count is read only for an array that can be
            // accepted.
            if (!IsSupportedArrayElement(element, *classes) || !stream.Read(count))
                return false;
            const int elementSize = scripting_class_array_element_size(element);
            // The count is checked against the bytes left before anything is made.
            const uint64_t bytes = uint64_t(count) * uint64_t(elementSize > 0 ? elementSize : 1);
            // The product is formed in 64 bits because the count comes from the message:
            // 0x40000000 ints are 4294967296 bytes, which would wrap to 0 in 32 bits and pass. A
            // count of 1000 ints needs 4000 bytes, so at least 32000 unread bits must remain.
            if (bytes * 8u > stream.GetNumberOfUnreadBits())
                return false;
            // In the dry run the elements are skipped without being stored, which leaves the
            // stream where the real read would leave it.
            if (values == nullptr)
            {
                stream.IgnoreBytes(unsigned(bytes));
                break;
            }
            MonoArray* array = scripting_array_new(element, elementSize, count);
            if (count > 0)
                stream.Read(static_cast<char*>(scripting_array_element_ptr(array, 0, elementSize)), unsigned(bytes));
            value = array;
            break;
        }
        default:
            return false;
        }
        if (values)
            values[i] = value;
    }
    // Failed packer reads are not checked one by one above but reported here, so the values must
    // not be used before this returns true.
    return packer.NoErrors();
}

static void LogArgumentMismatch(DazuRavodorud& script, ScriptingMethodMono method, NetworkView* view)
{
    DebugStringToFile(Format("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of '%s'.",
                             scripting_method_get_name(method), script.GetScriptClassName().c_str()).c_str(),
                      0, __FILE__, __LINE__, kLogModeError, view ? view->GetInstanceID() : 0);
}

// Reads one call's arguments and invokes the method; true when it ran cleanly.
static bool UnpackAndInvokeRPCMethod(DazuRavodorud& script, ScriptingMethodMono method, RakNet::BitStream& stream,
                                     const SystemAddress& sender, const NetworkViewID& viewID, RakNetTime timestamp,
                                     NetworkView* view)
{
    MonoObject* instance = script.GetInstance();
    // A script without a live instance has nothing to invoke the method on; the stream is left
    // unread.
    if (Classes() == nullptr || instance == nullptr)
        return false;
    // Many entries point into the blocks, so both stay in scope until the invocation has returned.
    void* values[kMaxRPCArguments];
    ArgumentBlocks blocks;
    if (!ReadRPCArguments(method, stream, sender, viewID, timestamp, blocks, values))
    {
        LogArgumentMismatch(script, method, view);
        return false;
    }
    // Managed code may only run on a thread that the runtime knows, so this is checked before the
    // invocation.
    if (mono_thread_current() == nullptr)
    {
        ErrorString("Thread is not attached to scripting runtime");
        return false;
    }
    // The method may destroy the script (or its game object): nothing of it
    // is read afterwards unless it still exists.
    const int scriptID = script.GetInstanceID();
    const void* sample = mono_profiler_begin(method.monoMethod, nullptr, instance);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method.monoMethod, instance, values, &exception);
    if (sample)
        mono_profiler_end(sample);
    // The script may be gone by now, so the exception is logged under the saved ID and not through
    // the script object.
    if (exception)
    {
        Scripting::LogException(reinterpret_cast<MonoException*>(exception), scriptID, std::string());
        return false;
    }
    // The ID has to lead back to the same address before the script is touched again. A returned
    // object is handed to the script, which lets an RPC method be a coroutine.
    if (result && Object::IDToPointer(scriptID) == &script)
        script.HandleCoroutineReturnValue(method, result);
    return true;
}

// Offers each script of the game object that has the method to `tryScript`
// (the stream rewound for each) until it answers true; logs when no script
// has the method. False when none took the call.
template<class TryScript>
static bool ForEachScriptWithRPC(Tovix::GameObject& go, const std::string& name, RakNet::BitStream& stream,
                                 NetworkView* view, TryScript tryScript)
{
    // The position of the first argument. Each script tried has to read from here.
    const unsigned start = stream.GetReadOffset();
    bool found = false;
    // A script that took the call and failed may have destroyed the game object.
    const int goID = go.GetInstanceID();
    // Existence is tested before the component count, since the count would be read from the game
    // object itself. The count is read afresh each round because an invoked method may add or
    // remove components.
    for (int i = 0; Object::IDToPointer(goID) == &go && i < go.GetComponentCount(); ++i)
    {
        if (go.GetComponentClassIDAtIndex(i) != ClassID(DazuRavodorud))
            continue;
        ScriptingMethodMono method;
        const int result = FindRPCMethod(go.GetComponentAtIndex(i), name, method, view);
        if (result == 0)
            continue;
        if (result < 0)
            return false;
        found = true;
        // An earlier script may have read some or all of the arguments by its own declaration;
        // without the rewind the next one would start in the middle or at the end.
        stream.SetReadOffset(start);
        if (tryScript(static_cast<DazuRavodorud&>(go.GetComponentAtIndex(i)), method, start))
            return true;
    }
    // No script was tried if nothing was found, so no script code has run and the game object's
    // name can still be read.
    if (!found)
        DebugStringToFile(Format("RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                                 name.c_str(), go.GetName()).c_str(),
                          0, __FILE__, __LINE__, kLogModeError, view ? view->GetInstanceID() : 0);
    return false;
}

// The first script that runs the method without an exception ends the search. After mismatched
// arguments or an exception the next script with the method gets its turn.
static void UnpackAndInvokeForGameObject(Tovix::GameObject& go, const std::string& name, RakNet::BitStream& stream,
                                         const SystemAddress& sender, const NetworkViewID& viewID, RakNetTime timestamp,
                                         NetworkView* view)
{
    ForEachScriptWithRPC(go, name, stream, view, [&](DazuRavodorud& script, ScriptingMethodMono& method, unsigned) {
        return UnpackAndInvokeRPCMethod(script, method, stream, sender, viewID, timestamp, view);
    });
}

// Whether a script of the game object has the method and the call's
// arguments read by its declaration; logs as the invocation would.
static bool ArrivingCallIsValid(Tovix::GameObject& go, const std::string& name, RakNet::BitStream& stream,
                                const SystemAddress& sender, const NetworkViewID& viewID, RakNetTime timestamp,
                                NetworkView* view)
{
    return ForEachScriptWithRPC(go, name, stream, view,
                                [&](DazuRavodorud& script, ScriptingMethodMono& method, unsigned start) {
                                    // The blocks are scratch memory for the check and are dropped
                                    // with each script; no value read here reaches the invocation.
                                    ArgumentBlocks blocks;
                                    const bool valid =
                                        ReadRPCArguments(method, stream, sender, viewID, timestamp, blocks, nullptr);
                                    // Puts the position back so that the later invocation finds
                                    // the arguments unread, whatever the outcome of the check.
                                    stream.SetReadOffset(start);
                                    if (!valid)
                                        LogArgumentMismatch(script, method, view);
                                    return valid;
                                });
}

// The handler of every script call by name.
static void NetworkViewRPCCallScript(RPCParameters* parameters)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // The size in bits is rounded up to whole bytes: 20 bits need 3 bytes. The write offset is
    // then set back to 20, so that the 4 padding bits do not count as unread data.
    RakNet::BitStream stream(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    stream.SetWriteOffset(parameters->numberOfBitsOfData);
    // The header is read in the order it was written: view ID, three mode bits and, for mode 3
    // only, a relay bit that is followed by a target if set. The arguments come after that.
    NetworkViewID viewID;
    viewID.Read(stream);
    // Starts at zero because only three bits are filled in. The low two select the kind of call,
    // so a value of 6 counts as mode 2; the full value is what the relay to all receives.
    uint32_t mode = 0;
    stream.ReadBits(reinterpret_cast<unsigned char*>(&mode), 3, true);
    const std::string name = parameters->functionName;
    NetworkLog(nullptr, "Received RPC '%s'- mode %d - sender %s", name.c_str(), int(mode & 3),
               parameters->sender.ToString().c_str());
    // Mode 3 is a call for one player. With the relay bit set, this peer only passes it on and
    // does not invoke it.
    if ((mode & 3) == 3)
    {
        bool relay = false;
        const unsigned relayBit = stream.GetReadOffset();
        stream.ReadBit(relay);
        if (relay)
        {
            int32_t target = -1;
            stream.Read(target);
            NetworkLog(nullptr, "Relay RPC to specifc target - player ID %s", std::to_string(target).c_str());
            RakNet::BitStream relayed;
            viewID.Write(relayed);
            relayed.WriteBits(reinterpret_cast<const unsigned char*>(&mode), 3, true);
            // The relay bit is cleared and the target left out, so the player who receives the
            // copy handles it as its own call and does not forward it again.
            relayed.Write0();
            // The unread bits are now exactly the arguments, which are copied without being
            // interpreted.
            relayed.Write(stream, stream.GetNumberOfUnreadBits());
            manager->PerformRPCRelaySpecific(name.c_str(), relayed, target);
            return;
        }
        (void)relayBit;
    }
    // The view can be missing on this side, for example after it was destroyed; the call is then
    // dropped with a warning, neither relayed nor invoked.
    NetworkView* view = manager->ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkWarning(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name.c_str(),
                       viewID.ToString().c_str());
        return;
    }
    if (!manager->MayReceiveFromPlayer(parameters->sender, int(view->GetGroup())))
    {
        NetworkInfo(nullptr, "RPC %s is ignored since the group of the network view is disabled.", name.c_str());
        return;
    }
    // The header ends here. The invocation below starts from this offset.
    const unsigned argumentsStart = stream.GetReadOffset();
    // A call no script here can take is neither passed on nor kept: junk
    // would otherwise reach every player and stay in the buffer.
    if (!ArrivingCallIsValid(view->GetGameObject(), name, stream, parameters->sender, viewID, parameters->remoteTimestamp,
                             view))
        return;
    // The relay gets the message with its header, in a stream of its own, so that reading there
    // does not move the position of the one used for the local call.
    RakNet::BitStream whole(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    whole.SetWriteOffset(parameters->numberOfBitsOfData);
    // Relaying comes before invoking because the invoked method may destroy the view, whose group
    // is needed here.
    manager->PeformRPCRelayAll(name.c_str(), int(mode), viewID, view->GetGroup(), parameters->remoteTimestamp,
                               parameters->sender, whole);
    stream.SetReadOffset(argumentsStart);
    UnpackAndInvokeForGameObject(view->GetGameObject(), name, stream, parameters->sender, viewID,
                                 parameters->remoteTimestamp, view);
}

// Names seen before a manager existed are registered when one is made.
static std::set<std::string>& KnownScriptRPCs()
{
    // Created on first use, so names can be registered regardless of the order in which static
    // objects are set up. A name registered twice is kept once.
    static std::set<std::string> names;
    return names;
}

// Stores the name even when a manager exists, so that a manager made later can be given it by
// RegisterKnownScriptRPCs.
void RegisterScriptRPC(const char* methodName)
{
    KnownScriptRPCs().insert(methodName);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterRPC(methodName, &NetworkViewRPCCallScript);
}

void RegisterKnownScriptRPCs(NetworkManager& manager)
{
    // All names share one handler, which tells them apart by the function name that comes with the
    // call.
    for (const std::string& name : KnownScriptRPCs())
        manager.RegisterRPC(name.c_str(), &NetworkViewRPCCallScript);
}

// OnSerializeNetworkView: a managed BitStream around the packer, cleared afterwards.
static bool SerializeScript(Tovix::Component& component, BitstreamPacker& packer, NetworkMessageInfo& info)
{
    if (!component.IsDerivedFrom(ClassID(DazuRavodorud)))
        return false;
    DazuRavodorud& script = static_cast<DazuRavodorud&>(component);
    const CommonScriptingClasses* classes = Classes();
    MonoObject* instance = script.GetInstance();
    // When the script cannot be called, the packer's state so far is returned, the same answer as
    // after a call that serialized nothing. Only a component that is no script gives a plain
    // false.
    if (classes == nullptr || classes->bitStream == nullptr || instance == nullptr || !script.GetGameObject().IsActive())
        return packer.HasChanged();
    const ScriptingMethodMono method = script.FindMethod("OnSerializeNetworkView");
    if (method.IsNull())
        return packer.HasChanged();
    if (mono_thread_current() == nullptr)
    {
        ErrorString("Thread is not attached to scripting runtime");
        return packer.HasChanged();
    }
    MonoObject* stream = scripting_object_new(classes->bitStream);
    // Native code writes straight into the managed object: the packer pointer must be the first
    // field of the managed class, directly behind the object header. It is reset after the call
    // because the packer belongs to the caller, and a script could keep the managed stream for
    // longer.
    BitstreamPacker** field = reinterpret_cast<BitstreamPacker**>(reinterpret_cast<char*>(stream) + scripting_object_header_size());
    *field = &packer;
    // The stream is a managed object and is passed as its reference; the message info is a
    // structure and is passed by address.
    void* arguments[2] = {stream, &info};
    // The script may destroy itself: only its ID is used afterwards.
    const int scriptID = script.GetInstanceID();
    const void* sample = mono_profiler_begin(method.monoMethod, nullptr, instance);
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method.monoMethod, instance, arguments, &exception);
    if (sample)
        mono_profiler_end(sample);
    *field = nullptr;
    if (exception)
        Scripting::LogException(reinterpret_cast<MonoException*>(exception), scriptID, std::string());
    // An exception does not undo what the script serialized before it, so the packer still decides
    // the answer.
    return packer.HasChanged();
}

// OnNetworkInstantiate of each script component of one game object, taken
// by ID first: a script may destroy another one or the game object.
static void NetworkInstantiateScripts(Tovix::GameObject& go, RakNetTime timestamp, const SystemAddress& sender)
{
    // All IDs are collected before the first script runs, so a change to the component list during
    // the loop cannot skip or repeat one.
    std::vector<int> scripts;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (go.GetComponentClassIDAtIndex(i) == ClassID(DazuRavodorud))
            scripts.push_back(go.GetComponentAtIndex(i).GetInstanceID());
    const int goID = go.GetInstanceID();
    for (int scriptID : scripts)
    {
        // Looked up again for every script, as the one before may have destroyed either object. A
        // lost game object ends the loop, a lost script only its own turn.
        Tovix::GameObject* owner = static_cast<Tovix::GameObject*>(Object::IDToPointer(goID));
        DazuRavodorud* script = dynamic_cast<DazuRavodorud*>(Object::IDToPointer(scriptID));
        if (owner == nullptr)
            return;
        if (script == nullptr || script->GetGameObjectPtr() != owner)
            continue;
        // A component whose script is missing is reported, and the remaining scripts are still
        // called.
        if (script->GetInstance() == nullptr)
        {
            NetworkError(owner, "Network instantiated object, %s, has a missing script component attached", owner->GetName());
            continue;
        }
        const ScriptingMethodMono method = script->FindMethod("OnNetworkInstantiate");
        if (method.IsNull())
            continue;
        // There are no arguments to read. A method that takes only the message info works, since
        // that is built without the stream, while an int parameter would find no bits and be
        // logged as a mismatch.
        RakNet::BitStream empty;
        UnpackAndInvokeRPCMethod(*script, method, empty, sender, NetworkViewID(), timestamp, nullptr);
    }
}

// Fills the shared table through which the network code calls into scripts. It has to run before
// that code serializes a script or sends, receives or instantiates through these entries.
void InstallScriptRPCCalls()
{
    NetworkHostCalls& calls = GetNetworkHostCalls();
    calls.serializeScript = &SerializeScript;
    calls.packParameters = &PackRPCParametersForGameObject;
    calls.unpackAndInvoke = &UnpackAndInvokeForGameObject;
    calls.networkInstantiate = &NetworkInstantiateScripts;
    // Hands over the function that records RPC names, which ties each name to the common handler.
    RegisterMonoRPC(&RegisterScriptRPC);
}

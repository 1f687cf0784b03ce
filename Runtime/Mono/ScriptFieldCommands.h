#pragma once
// Script fields are transferred by flat command queues compiled once per
// class and transfer kind: each command is a function plus a fixed record
// naming one field (offset, class, name, flags), run straight against the
// object's memory with no reflection per transfer. Queues of the streamed
// read and write, the type-tree guided read, type-tree generation and
// reference remapping are cached on the class's script cache; the
// byte-swapping read builds a temporary queue each time.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Serialize/TypeTree.h"

struct CommonScriptingClasses;
struct MonoScriptCache;

struct TransferRequestSignature
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;
    bool operator==(const TransferRequestSignature& other) const
    {
        return kind == other.kind && referencesOnly == other.referencesOnly;
    }
};

// The object commands write into. A value-type struct embedded in another
// object has no header: its field offsets apply less the header size.
struct GeneralMonoObject
{
    bool isManagedObject = true;
    char* data = nullptr;
    MonoClass* klass = nullptr;
};

struct SerializationCommandArguments;
struct RuntimeSerializationCommandInfo;
typedef void (*SerializationCommandFunction)(const SerializationCommandArguments&, RuntimeSerializationCommandInfo&);

struct StaticTransferFieldInfo
{
    MonoClassField* field = nullptr;
    const char* fieldName = "";
    // The class name without namespace; "PPtr<$Name>" for engine references.
    std::string typeName;
    MonoClass* fieldClass = nullptr;
    int typeCode = 0;
    int offset = 0;
    int metaFlags = 0;
    // Single fields repeat the field's class and code; collections name the element's.
    MonoClass* elementClass = nullptr;
    int elementTypeCode = 0;
    // Collections: the command that moves the elements.
    SerializationCommandFunction elementCommand = nullptr;
    // Lists: where the backing array and the count sit in the list object.
    int listItemsOffset = -1;
    int listSizeOffset = -1;
    // Nested objects and collections of them: the commands that follow; a
    // run of reference fields: the fields after its first.
    int nestedCommandCount = 0;
    // A run of adjacent fields moved as one block: its bytes from offset.
    int runBytes = 0;
};

struct SerializationCommandArguments
{
    StaticTransferFieldInfo info;
    ScriptingMethodMono method;
    bool beforeSerialize = false;
    bool afterDeserialize = false;
};

struct SerializationCommand;

struct CommandIterator
{
    const SerializationCommand* next = nullptr;
    const SerializationCommand* end = nullptr;
};

// A managed array and its element count; -1 when there is no array.
struct ArrayInfo
{
    MonoArray* array = nullptr;
    int count = -1;
};

struct RuntimeSerializationCommandInfo
{
    GeneralMonoObject target;
    CommandIterator* iterator = nullptr;
    void* transfer = nullptr;
    // Only while a collection field's element command runs.
    ArrayInfo* array = nullptr;
};

struct SerializationCommand
{
    SerializationCommandFunction function = nullptr;
    SerializationCommandArguments arguments;
};

typedef std::vector<SerializationCommand> SerializationCommandQueue;

const int kCachedQueueSlots = 7;

// Published once per script cache and never changed until the cache dies.
struct CachedSerializationData
{
    int count = 0;
    TransferRequestSignature signatures[kCachedQueueSlots];
    SerializationCommandQueue queues[kCachedQueueSlots];
    // The class's current field nodes under a root: guided reads of data
    // stored in this layout take the streamed read.
    TypeTree fieldsTree;
};

// The cached queue of that signature, building and publishing the class's
// queues on the first request; null without a cache or a matching queue.
const SerializationCommandQueue* FindCommandsInCache(const MonoScriptCache* cache, TransferRequestSignature signature,
                                                     bool& depthLimitReported);
void DeleteCachedSerializationData(CachedSerializationData* data);

// Builds the queue of a class for transfer kind T (the streamed read in both
// byte orders, the streamed write, SafeBinaryRead, ProxyTransfer and
// RemapPPtrTransfer).
// The classes it compares against are those of the script manager that loaded
// the class, whichever is current.
template<class T>
void BuildSerializationCommandQueueFor(MonoClass* klass, int depth, SerializationCommandQueue& queue,
                                       bool& depthLimitReported, bool isBaseClass);

// "Class.field" of every field the rules store (nested classes' included) for
// which the write has no command: a type that cannot be stored at all.
void FindUnstoredScriptFields(MonoClass* klass, std::vector<std::string>& fieldNames);

template<class T>
TransferRequestSignature SignatureOf();

// While a script component's fields transfer on this thread, its instance ID:
// a serialization hook may destroy the script at once, and the hooks left in
// that transfer are then skipped instead of running on a destroyed script.
class ScriptHookOwnerScope
{
public:
    explicit ScriptHookOwnerScope(int instanceID);
    ~ScriptHookOwnerScope();
    ScriptHookOwnerScope(const ScriptHookOwnerScope&) = delete;
    ScriptHookOwnerScope& operator=(const ScriptHookOwnerScope&) = delete;
    // True when the script of the innermost scope no longer exists.
    static bool OwnerGone();

private:
    int m_Previous;
};

// Transfers the serialized fields of a managed instance; cache may be null.
template<class T>
void TransferScriptingObject(T& transfer, MonoObject* instance, MonoClass* klass, const MonoScriptCache* cache);

// False (each mismatch logged) when a managed math or colour struct differs
// in size from the engine type its field commands read in place.
bool CheckManagedValueLayouts(const CommonScriptingClasses& common);

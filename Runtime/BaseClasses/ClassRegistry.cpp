// The class registry: one record per class ID, the name map, the per-class
// callbacks and the derivation matrix. Filled on the main thread at start-up,
// read-only (and readable from any thread) afterwards.

#include "Runtime/BaseClasses/BaseObject.h"

#include "Runtime/BaseClasses/DynamicBitset.h"
#include "Runtime/Utilities/LogAssert.h"
#include <cstdio>
#include <cstring>
#include <map>

int Object::ms_MaxClassID = 0;
const UInt32* Object::ms_IsDerivedFromBitMap = nullptr;

namespace
{
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct RegisterClassCallbackStruct
{
    Object::RegisterClassCallback* registerClass = nullptr;
    Object::RegisterClassCallback* initClass = nullptr;
    Object::RegisterClassCallback* postInitClass = nullptr;
    Object::RegisterClassCallback* cleanupClass = nullptr;
};

// Keys of the name map point at the names held by the class map.
std::map<int, Object::RTTI> gRTTI;
std::map<const char*, int, CStringLess> gStringToClassID;
dynamic_bitset gRegisteredClassIDs;
dynamic_bitset gIsDerivedFromBitMap;
std::vector<RegisterClassCallbackStruct>* gRegisterClassCallbacks = nullptr;

const std::string& EmptyClassName()
{
    static const std::string empty;
    return empty;
}

void LowerASCII(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
}
} // namespace

void Object::RegisterClass(int classID, int baseClassID, const std::string& name, int size,
                           FactoryFunction* factory, bool isAbstract)
{
    if (gRTTI.count(classID) != 0)
        return;
    RTTI& rtti = gRTTI[classID];
    rtti.base = ClassIDToRTTI(baseClassID);
    rtti.factory = factory;
    rtti.classID = classID;
    rtti.className = name;
    rtti.size = size;
    rtti.isAbstract = isAbstract;
    // An existing entry for the name keeps its key but takes the new ID.
    gStringToClassID[rtti.className.c_str()] = classID;
}

void Object::RegisterClass()
{
    RegisterClass(ClassID(Object), -1, "Object", sizeof(Object), nullptr, true);
}

Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    std::map<int, RTTI>::iterator it = gRTTI.find(classID);
    return it != gRTTI.end() ? &it->second : nullptr;
}

const std::string& Object::ClassIDToString(int classID)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    return rtti ? rtti->className : EmptyClassName();
}

int Object::StringToClassID(const char* name)
{
    std::map<const char*, int, CStringLess>::const_iterator it = gStringToClassID.find(name);
    return it != gStringToClassID.end() ? it->second : -1;
}

int Object::StringToClassID(const std::string& name)
{
    return StringToClassID(name.c_str());
}

int Object::StringToClassIDCaseInsensitive(const std::string& name)
{
    std::string wanted = name;
    LowerASCII(wanted);
    for (const auto& entry : gStringToClassID)
    {
        std::string candidate = entry.first;
        LowerASCII(candidate);
        if (candidate == wanted)
            return entry.second;
    }
    return -1;
}

int Object::GetSuperClassID(int classID)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    return rtti && rtti->base ? rtti->base->classID : 0;
}

bool Object::IsValidClassID(int classID)
{
    return classID >= 0 && classID < ms_MaxClassID && gRegisteredClassIDs.test(size_t(classID));
}

void Object::FindAllDerivedClasses(int classID, std::vector<SInt32>& out, bool onlyNonAbstract)
{
    for (const auto& entry : gRTTI)
    {
        if (!ClassDerivesFrom(entry.first, classID))
            continue;
        if (onlyNonAbstract && entry.second.isAbstract)
            continue;
        out.push_back(entry.first);
    }
}

Object* Object::Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    // Class IDs come from file data: refuse anything outside the registered
    // range before it is used as an index anywhere. The caller reports the
    // refusal, as it does for any class that cannot be produced.
    if (ms_MaxClassID > 0 && (classID < 0 || classID >= ms_MaxClassID))
        return nullptr;
    const RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;
    Object* obj = rtti->factory(label, mode);
    if (obj == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        obj->m_InstanceID = instanceID;
        CalculateCachedClassID(obj);
        if (mode == kCreateObjectDefaultNoLock)
            InsertObjectInMap(obj);
        else if (mode == kCreateObjectDefault)
            RegisterInstanceID(obj);
        // kCreateObjectFromNonMainThread: registered later by the loader, under the lock.
    }
    else if (mode == kCreateObjectDefaultNoLock)
        AllocateAndAssignInstanceIDNoLock(obj);
    else
        AllocateAndAssignInstanceID(obj);
    return obj;
}

// ---- Class callbacks -----------------------------------------------------

void RegisterInitializeClassCallback(int classID, Object::RegisterClassCallback* registerClass,
                                     Object::RegisterClassCallback* initClass,
                                     Object::RegisterClassCallback* postInitClass,
                                     Object::RegisterClassCallback* cleanupClass)
{
    if (classID < 0)
        return;
    if (gRegisterClassCallbacks == nullptr)
        gRegisterClassCallbacks = new std::vector<RegisterClassCallbackStruct>();
    std::vector<RegisterClassCallbackStruct>& callbacks = *gRegisterClassCallbacks;
    if (callbacks.size() < size_t(classID) + 1)
        callbacks.resize(size_t(classID) + 1);
    RegisterClassCallbackStruct& entry = callbacks[size_t(classID)];
    if (entry.registerClass || entry.initClass || entry.postInitClass || entry.cleanupClass)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        ErrorString(message);
    }
    entry.registerClass = registerClass;
    entry.initClass = initClass;
    entry.postInitClass = postInitClass;
    entry.cleanupClass = cleanupClass;
}

namespace
{
// Index by index, re-reading the vector: a callback may register more classes.
template<class Member>
void CallEachClassCallback(Member member)
{
    for (size_t i = 0; gRegisterClassCallbacks != nullptr && i < gRegisterClassCallbacks->size(); ++i)
        if (Object::RegisterClassCallback* callback = (*gRegisterClassCallbacks)[i].*member)
            callback();
}
} // namespace

void Object::InitializeAllClasses()
{
    if (gRegisterClassCallbacks == nullptr)
        return;
    CallEachClassCallback(&RegisterClassCallbackStruct::registerClass);

    const size_t limit = kMaxClassIDCount;
    ms_MaxClassID = kMaxClassIDCount;
    gIsDerivedFromBitMap.resize(0);
    gIsDerivedFromBitMap.resize(limit * limit, false);
    gRegisteredClassIDs.resize(0);
    gRegisteredClassIDs.resize(limit, false);
    for (size_t d = 0; d < limit; ++d)
    {
        const RTTI* derived = ClassIDToRTTI(int(d));
        if (derived == nullptr)
            continue;
        gRegisteredClassIDs.set(d);
        for (const RTTI* ancestor = derived; ancestor != nullptr; ancestor = ancestor->base)
            if (ancestor->classID >= 0 && size_t(ancestor->classID) < limit)
                gIsDerivedFromBitMap.set(d * limit + size_t(ancestor->classID));
    }
    ms_IsDerivedFromBitMap = gIsDerivedFromBitMap.blocks();
}

void Object::CallInitializeClass()
{
    CallEachClassCallback(&RegisterClassCallbackStruct::initClass);
}

void Object::CallPostInitializeClass()
{
    CallEachClassCallback(&RegisterClassCallbackStruct::postInitClass);
}

void Object::CleanupAllClasses()
{
    CallEachClassCallback(&RegisterClassCallbackStruct::cleanupClass);
    delete gRegisterClassCallbacks;
    gRegisterClassCallbacks = nullptr;
}

int bitsRequired(int n)
{
    int bits = 0;
    for (unsigned value = unsigned(n); value != 0; value >>= 1)
        ++bits;
    return bits;
}

void CallRegisterClassCallback(int classID)
{
    if (classID == ClassID(Object))
    {
        Object::RegisterClass();
        return;
    }
    if (gRegisterClassCallbacks == nullptr || classID < 0 || size_t(classID) >= gRegisterClassCallbacks->size())
        return;
    if (Object::RegisterClassCallback* registerClass = (*gRegisterClassCallbacks)[size_t(classID)].registerClass)
        registerClass();
}

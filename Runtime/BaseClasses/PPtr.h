#pragma once
// References between objects.
//
// PPtr<T> holds an instance ID (0 = null). Dereferencing looks the ID up in the
// instance-ID map and, on a miss, asks the persistent manager to load a file
// object (positive ID); a run-time object that is gone gives null. Main thread
// only: other threads use InstanceIDToObjectThreadSafe. An object that is not
// a T is refused: the reference reads as null, with one error per object and
// class (ReferenceClassCheck.cpp).
//
// ImmediatePtr<T> is one word: the object's address (bit 0 clear), or while
// unresolved the instance ID with bit 0 set (1 stands for null). The first
// dereference replaces the tagged ID by the address; a refused target keeps
// the stored ID, so the link reads as null the way a PPtr's does.

#include "Runtime/Interfaces/ObjectCoreServices.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Serialize/TransferFlags.h"
#include <cstdint>
#include <string>

class Object;
void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& out);
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& in, int& instanceID);

// The PPtr dereference: map, then the persistent manager for positive IDs.
Object* PPtrToObject(int instanceID);
// Reports `object` refused for a reference of class `classID` (once per
// object and class).
void ReportRefusedReference(int instanceID, const Object& object, int classID);
// Whether a reference to the ID was refused for its class, so repairs that
// follow need not report it again.
bool WasReferenceRefused(int instanceID);

// Object, as a type that depends on T: its members are then looked up where
// a reference is dereferenced, with the class complete.
template<class T>
struct ReferencedObject
{
    typedef Object type;
};

// The dereference of a reference declaring class T, inline: the look-up,
// then one compare (or one bit of the class registry for a derived class).
// An object of another class gives null and sets `refused` when given.
template<class T>
T* ResolveReferenceOfClass(int instanceID, bool* refused = nullptr)
{
    typedef typename ReferencedObject<T>::type Base;
    Base* object = PPtrToObject(instanceID);
    const bool wrongClass = object != nullptr && object->GetClassID() != T::GetClassIDStatic() &&
                            !Base::ClassDerivesFrom(object->GetClassID(), T::GetClassIDStatic());
    if (refused != nullptr)
        *refused = wrongClass;
    if (!wrongClass)
        return static_cast<T*>(object);
    ReportRefusedReference(instanceID, *object, T::GetClassIDStatic());
    return nullptr;
}

// The stored form of a reference: "m_FileID" (the file's index among the
// referencing file's externals, 0 for the same file) then "m_PathID" (the
// object's local identifier in that file), both SInt32 with meta flag 0x1.
// File transfers convert through the persistent manager; other transfers
// (copies in memory) keep the instance ID in "m_FileID" and write 0 as "m_PathID".
template<class TransferFunction>
void TransferPPtrStoredForm(SInt32& instanceID, TransferFunction& transfer)
{
    LocalSerializedObjectIdentifier local;
    const bool remap = transfer.NeedsInstanceIDRemapping();
    if (!transfer.IsReading())
    {
        if (remap)
            InstanceIDToLocalSerializedObjectIdentifier(instanceID, local);
        else
        {
            local.localSerializedFileIndex = instanceID;
            local.localIdentifierInFile = 0;
        }
    }
    transfer.Transfer(local.localSerializedFileIndex, "m_FileID", kHideInEditorMask);
    transfer.Transfer(local.localIdentifierInFile, "m_PathID", kHideInEditorMask);
    if (transfer.IsReading())
    {
        if (remap)
            LocalSerializedObjectIdentifierToInstanceID(local, instanceID);
        else
            instanceID = local.localSerializedFileIndex;
    }
}

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    T* Get() const { return ResolveReferenceOfClass<T>(m_InstanceID); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

    // Stored as "m_FileID" (the file's index among the referencing file's
    // externals, 0 for the same file) then "m_PathID" (the local identifier in
    // that file), both SInt32. A template so that the visitors need not link
    // against the object model; each visitor supplies the ID conversion.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferPPtrStoredForm(m_InstanceID, transfer); }

    // "PPtr<ClassName>" in type trees.
    static const char* GetTypeString()
    {
        static const std::string typeString = std::string("PPtr<") + T::GetClassStringStatic() + ">";
        return typeString.c_str();
    }

private:
    SInt32 m_InstanceID;
};

template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr() : m_Target(0) {}
    ImmediatePtr(T* object) : m_Target(reinterpret_cast<uintptr_t>(object)) {}

    // Readers of a file store the ID tagged; resolution happens on first use.
    void SetInstanceID(int instanceID) { m_Target = (uintptr_t(UInt32(instanceID))) | 1u; }
    int GetInstanceID() const;
    bool IsResolved() const { return (m_Target & 1u) == 0; }
    uintptr_t GetRawWord() const { return m_Target; }

    T* Get() const
    {
        if ((m_Target & 1u) == 0)
            return reinterpret_cast<T*>(m_Target);
        return Resolve();
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

private:
    T* Resolve() const
    {
        const int instanceID = int(UInt32(m_Target & ~uintptr_t(1)));
        bool refused = false;
        T* object = ResolveReferenceOfClass<T>(instanceID, &refused);
        if (!refused)
            m_Target = reinterpret_cast<uintptr_t>(object);
        return object;
    }

public:
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SInt32 instanceID = transfer.IsReading() ? 0 : GetInstanceID();
        TransferPPtrStoredForm(instanceID, transfer);
        if (transfer.IsReading())
            SetInstanceID(instanceID);
    }
    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }

private:
    mutable uintptr_t m_Target;
};

template<class T>
int ImmediatePtr<T>::GetInstanceID() const
{
    if ((m_Target & 1u) != 0)
        return int(UInt32(m_Target & ~uintptr_t(1)));
    T* object = reinterpret_cast<T*>(m_Target);
    return object ? object->GetInstanceID() : 0;
}

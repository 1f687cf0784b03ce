#pragma once
// Visits every object reference of an object and hands its instance ID, with
// the meta flags in force, to a remapping function; with write-back on, the
// answer replaces the reference. Basic values, strings and typeless data are
// skipped.
//
// A reference is any value with GetInstanceID and SetInstanceID (PPtr and
// ImmediatePtr of the object layer): it is remapped as a whole instead of
// walking its stored fields. SetInstanceID of an ImmediatePtr stores the
// unresolved form, as write-back requires.

#include "Runtime/Serialize/TransferBase.h"

#include <type_traits>
#include <vector>

class ReferenceRemapFunction
{
public:
    virtual ~ReferenceRemapFunction();
    virtual int GenerateInstanceID(int instanceID, int metaFlags) = 0;
};

class RemapPPtrTransfer : public TransferBase
{
public:
    static constexpr bool IsRemapPPtrTransfer() { return true; }

    RemapPPtrTransfer(int flags, bool readPPtrs);
    void SetGenerateIDFunctor(ReferenceRemapFunction* functor) { m_GenerateIDFunctor = functor; }
    ReferenceRemapFunction* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }
    bool IsWritingBack() const { return m_ReadPPtrs; }

    void PushMetaFlag(int flags);
    void PopMetaFlag();
    void AddMetaFlag(int flags) { m_MetaFlags.back() |= flags; }
    int GetMetaFlags() const { return m_MetaFlags.back(); }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        if constexpr (requires { data.GetInstanceID(); data.SetInstanceID(0); })
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            TransferPPtr(data);
            if (metaFlags != 0)
                PopMetaFlag();
        }
        else if constexpr (SerializeTraits<T>::kMightContainPPtr)
        {
            if (metaFlags != 0)
            {
                PushMetaFlag(metaFlags);
                SerializeTraits<T>::Transfer(data, *this);
                PopMetaFlag();
            }
            else
                SerializeTraits<T>::Transfer(data, *this);
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }
    template<class T>
    void TransferBasicData(T&) {}

    // The function's answer replaces the ID only with write-back on.
    template<class Reference>
    void TransferPPtr(Reference& reference)
    {
        const int remapped = m_GenerateIDFunctor->GenerateInstanceID(reference.GetInstanceID(), m_MetaFlags.back());
        if (m_ReadPPtrs)
            reference.SetInstanceID(remapped);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, int metaFlags = 0)
    {
        if constexpr (SerializeTraits<typename Container::value_type>::kMightContainPPtr)
            for (auto& element : data)
                Transfer(element, "data");
    }
    template<class Container>
    void TransferSTLStyleMap(Container& data, int metaFlags = 0)
    {
        if constexpr (SerializeTraits<typename StoredEntryType<Container>::type>::kMightContainPPtr)
            for (auto& entry : data)
                Transfer(const_cast<typename Container::value_type&>(entry), "data");
    }
    void TransferTypeless(unsigned*, const char*, int = 0) {}
    void TransferTypelessData(unsigned, void*, int = 0) {}
    void Align() {}

private:
    ReferenceRemapFunction* m_GenerateIDFunctor = nullptr;
    std::vector<int> m_MetaFlags;
    bool m_ReadPPtrs;
};

#pragma once
// The bodies of a class's transfer redirects (DECLARE_OBJECT_SERIALIZE in the
// class; IMPLEMENT_OBJECT_SERIALIZE(Foo) in Foo.cpp, which includes this
// header). Every visitor sees the object as a node "Base" whose type name is
// the class name. Reads push the object as the current allocation root, so
// memory allocated while reading is charged to it.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

// Holds the object as the current allocation root for the scope.
class ObjectAllocationRootScope
{
public:
    explicit ObjectAllocationRootScope(const Object* obj) : m_Pushed(push_allocation_root(obj, false)) {}
    ~ObjectAllocationRootScope()
    {
        if (m_Pushed)
            pop_allocation_root();
    }
    ObjectAllocationRootScope(const ObjectAllocationRootScope&) = delete;
    ObjectAllocationRootScope& operator=(const ObjectAllocationRootScope&) = delete;

private:
    bool m_Pushed;
};

// The root's type is the object's own class, also where the redirect is
// inherited from a base class (classes without fields of their own, such as
// MeshRenderer).
template<class T>
void ObjectProxyTransferRedirect(T& obj, ProxyTransfer& transfer)
{
    transfer.BeginTransfer("Base", Object::ClassIDToString(obj.GetClassIDVirtualInternal()).c_str(), &obj, 0);
    obj.Transfer(transfer);
    transfer.EndTransfer();
}

// Matching stored type: read in place; different: its converter, if any; absent: skipped.
template<class T>
void ObjectSafeBinaryReadRedirect(T& obj, SafeBinaryRead& transfer)
{
    ObjectAllocationRootScope root(&obj);
    ConversionFunction* converter = nullptr;
    const int result = transfer.BeginTransfer("Base", T::GetClassStringStatic(), &converter, false);
    if (result == 0)
        return;
    if (result > 0)
        obj.Transfer(transfer);
    else if (converter != nullptr)
        converter(&obj, transfer);
    transfer.EndTransfer();
}

template<class T, class TransferFunction>
void ObjectStreamedReadRedirect(T& obj, TransferFunction& transfer)
{
    ObjectAllocationRootScope root(&obj);
    obj.Transfer(transfer);
}

#define IMPLEMENT_OBJECT_SERIALIZE(x)                                                                        \
    void x::VirtualRedirectTransfer(StreamedBinaryWrite<false>& t) { Transfer(t); }                          \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<false>& t) { ObjectStreamedReadRedirect(*this, t); }  \
    void x::VirtualRedirectTransfer(RemapPPtrTransfer& t) { Transfer(t); }                                   \
    void x::VirtualRedirectTransfer(ProxyTransfer& t) { ObjectProxyTransferRedirect(*this, t); }             \
    void x::VirtualRedirectTransfer(StreamedBinaryRead<true>& t) { ObjectStreamedReadRedirect(*this, t); }   \
    void x::VirtualRedirectTransfer(SafeBinaryRead& t) { ObjectSafeBinaryReadRedirect(*this, t); }


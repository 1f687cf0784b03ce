#pragma once
// Builds a TypeTree by running a class's Transfer without touching its data:
// every field visit becomes a node with its name, type name, byte size,
// running index, array flag, version and meta flags.

#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class ProxyTransfer : public TransferBase
{
public:
    static constexpr bool IsTypeTreeTransfer() { return true; }

    // `object` and `objectSize` only locate fields inside the object.
    ProxyTransfer(TypeTree& tree, int flags, void* object, int objectSize);

    void BeginTransfer(const char* name, const char* typeName, void* data, int metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, std::int32_t& size, int metaFlags);
    void EndArrayTransfer();
    // The node being built; class code may set its byte size directly.
    TypeTree* GetActiveNode() { return m_ActiveFather; }

    void SetVersion(int version);
    void Align();

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        BeginTransfer(name, SerializeTraits<T>::GetTypeString(&data), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template<class T>
    void TransferBasicData(T&)
    {
        m_ActiveFather->m_ByteSize = sizeof(T);
    }

    // One default element describes the elements: every array node has the
    // children "size" and "data".
    template<class Container>
    void TransferSTLStyleArray(Container& data, int metaFlags = 0)
    {
        typename Container::value_type element{};
        std::int32_t size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        Transfer(element, "data");
        EndArrayTransfer();
    }
    template<class Container>
    void TransferSTLStyleMap(Container& data, int metaFlags = 0)
    {
        typename StoredEntryType<Container>::type entry{};
        std::int32_t size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        Transfer(entry, "data");
        EndArrayTransfer();
    }

    void TransferTypeless(unsigned* byteSize, const char* name, int metaFlags = 0);
    void TransferTypelessData(unsigned, void*, int = 0) {}

private:
    TypeTree& m_TypeTree;
    TypeTree* m_ActiveFather = nullptr;
    char* m_ObjectPtr;
    int m_ObjectSize;
    int m_Index = 0;
};

// The tree of a value that is not an Object (structs, test fixtures): a root
// "Base" with the value's type name.
template<class T>
void GenerateTypeTreeOf(T& data, TypeTree& tree, int flags)
{
    tree = TypeTree();
    ProxyTransfer proxy(tree, flags, &data, static_cast<int>(sizeof(T)));
    proxy.BeginTransfer("Base", SerializeTraits<T>::GetTypeString(&data), &data, 0);
    SerializeTraits<T>::Transfer(data, proxy);
    proxy.EndTransfer();
}

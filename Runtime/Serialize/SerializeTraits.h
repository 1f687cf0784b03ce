#pragma once
// How each kind of value is described to the transfer visitors: its type name
// in type trees and how a visitor walks it. Class types declare themselves
// with DECLARE_SERIALIZE and write one member template `Transfer`.
//
// Only fixed-width types are serializable: `long`, `size_t` and pointers have
// no traits, so transferring one fails to compile.

#include "Runtime/Serialize/TransferFlags.h"

#include <map>
#include <set>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

template<class T, size_t Align> class dynamic_array;

// Types without the DECLARE_SERIALIZE members (object references, objects)
// are walked field by field and may hold references.
template<class T>
constexpr bool DetectAllowTransferOptimization()
{
    if constexpr (requires { T::kAllowTransferOptimization; })
        return T::kAllowTransferOptimization;
    else
        return false;
}
template<class T>
constexpr bool DetectMightContainPPtr()
{
    if constexpr (requires { T::kMightContainPPtr; })
        return T::kMightContainPPtr;
    else
        return true;
}

// Class types. kAllowTransferOptimization: the memory layout equals the
// stored form and the type holds no references, so arrays of it may be read
// and written as one block (plain vectors, colours).
template<class T>
struct SerializeTraits
{
    static const char* GetTypeString(const void* = nullptr) { return T::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = DetectAllowTransferOptimization<T>();
    static constexpr bool kMightContainPPtr = DetectMightContainPPtr<T>();
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }

};

#define DECLARE_SERIALIZE_TRAITS_IMPL(TYPE_NAME, OPTIMIZE, PPTR) \
    static const char* GetTypeString() { return TYPE_NAME; } \
    static constexpr bool kAllowTransferOptimization = OPTIMIZE; \
    static constexpr bool kMightContainPPtr = PPTR; \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

// A struct or class whose stored type name is its C++ name.
#define DECLARE_SERIALIZE(NAME) DECLARE_SERIALIZE_TRAITS_IMPL(#NAME, false, true)
// A struct without references.
#define DECLARE_SERIALIZE_NO_PPTR(NAME) DECLARE_SERIALIZE_TRAITS_IMPL(#NAME, false, false)
// A plain struct whose memory layout equals its stored form (no padding, no
// references): arrays of it are copied as one block.
#define DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(NAME) DECLARE_SERIALIZE_TRAITS_IMPL(#NAME, true, false)

template<class T>
struct SerializeTraitsBasic
{
    static constexpr bool kIsBasicType = true;
    static constexpr bool kAllowTransferOptimization = true;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer) { transfer.TransferBasicData(data); }
};

#define DEFINE_BASIC_SERIALIZE_TRAITS(TYPE, NAME) \
    template<> struct SerializeTraits<TYPE> : SerializeTraitsBasic<TYPE> \
    { static const char* GetTypeString(const void* = nullptr) { return NAME; } };

DEFINE_BASIC_SERIALIZE_TRAITS(char, "char")
DEFINE_BASIC_SERIALIZE_TRAITS(signed char, "SInt8")
DEFINE_BASIC_SERIALIZE_TRAITS(unsigned char, "UInt8")
DEFINE_BASIC_SERIALIZE_TRAITS(short, "SInt16")
DEFINE_BASIC_SERIALIZE_TRAITS(unsigned short, "UInt16")
DEFINE_BASIC_SERIALIZE_TRAITS(int, "int")
DEFINE_BASIC_SERIALIZE_TRAITS(unsigned int, "unsigned int")
DEFINE_BASIC_SERIALIZE_TRAITS(long long, "SInt64")
DEFINE_BASIC_SERIALIZE_TRAITS(unsigned long long, "UInt64")
DEFINE_BASIC_SERIALIZE_TRAITS(float, "float")
DEFINE_BASIC_SERIALIZE_TRAITS(double, "double")

// A stored bool byte may hold any value; readers turn it into true/false.
// Arrays of bool are never block-copied for the same reason.
template<>
struct SerializeTraits<bool> : SerializeTraitsBasic<bool>
{
    static const char* GetTypeString(const void* = nullptr) { return "bool"; }
    static constexpr bool kAllowTransferOptimization = false;
};

template<class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>>
{
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(std::vector<T, Allocator>& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

template<class T, size_t Align>
struct SerializeTraits<dynamic_array<T, Align>>
{
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<T>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(dynamic_array<T, Align>& data, TransferFunction& transfer) { transfer.TransferSTLStyleArray(data); }
};

// int32 byte count, the bytes, then alignment to 4.
template<>
struct SerializeTraits<std::string>
{
    static const char* GetTypeString(const void* = nullptr) { return "string"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(std::string& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
};

template<class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<First>::kMightContainPPtr || SerializeTraits<Second>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// A map's own entries: the key is const in the container, but the writing
// and remapping visitors walk it in place.
template<class First, class Second>
struct SerializeTraits<std::pair<const First, Second>>
{
    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<std::pair<First, Second>>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(std::pair<const First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(const_cast<First&>(data.first), "first");
        transfer.Transfer(data.second, "second");
    }
};

template<class Map>
struct SerializeTraitsMap
{
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<typename Map::key_type>::kMightContainPPtr || SerializeTraits<typename Map::mapped_type>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(Map& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
};

template<class K, class V, class C, class A>
struct SerializeTraits<std::map<K, V, C, A>> : SerializeTraitsMap<std::map<K, V, C, A>> {};
template<class K, class V, class C, class A>
struct SerializeTraits<std::multimap<K, V, C, A>> : SerializeTraitsMap<std::multimap<K, V, C, A>> {};

template<class Set>
struct SerializeTraitsSet
{
    static const char* GetTypeString(const void* = nullptr) { return "set"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kAllowTransferOptimization = false;
    static constexpr bool kMightContainPPtr = SerializeTraits<typename Set::key_type>::kMightContainPPtr;
    template<class TransferFunction>
    static void Transfer(Set& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
};

template<class K, class C, class A>
struct SerializeTraits<std::set<K, C, A>> : SerializeTraitsSet<std::set<K, C, A>> {};
template<class K, class C, class A>
struct SerializeTraits<std::multiset<K, C, A>> : SerializeTraitsSet<std::multiset<K, C, A>> {};

// The mutable form of a container's stored entry: maps store pair<K, V>.
template<class Container>
struct StoredEntryType { typedef typename Container::value_type type; };
template<class K, class V, class C, class A>
struct StoredEntryType<std::map<K, V, C, A>> { typedef std::pair<K, V> type; };
template<class K, class V, class C, class A>
struct StoredEntryType<std::multimap<K, V, C, A>> { typedef std::pair<K, V> type; };

// Containers whose elements lie in one block (block reads and writes).
template<class Container>
struct IsContiguousContainer : std::false_type {};
template<class T, class A>
struct IsContiguousContainer<std::vector<T, A>> : std::bool_constant<!std::is_same_v<T, bool>> {};
template<class T, size_t Align>
struct IsContiguousContainer<dynamic_array<T, Align>> : std::true_type {};
template<>
struct IsContiguousContainer<std::string> : std::true_type {};

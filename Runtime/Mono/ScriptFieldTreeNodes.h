#pragma once
// The type-tree nodes of script field values whose marks differ from the
// engine types' own trees: vector-like structs carry the 0x200000 mark,
// colour members are hidden (flag 1), and byte arrays mark their "Array"
// node aligned. Tools key on these marks; the stored bytes are the same.

#include <cstdint>
#include <type_traits>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

namespace ScriptFields
{
const int kVectorLikeMetaFlag = 0x200000;
const int kHiddenMetaFlag = 1;

template<class Value>
void DescribeValue(ProxyTransfer& transfer, Value& value, const char* name, int metaFlags)
{
    if constexpr (std::is_same_v<Value, Vector2f> || std::is_same_v<Value, Vector3f> || std::is_same_v<Value, Vector4f> ||
                  std::is_same_v<Value, Quaternionf>)
        transfer.Transfer(value, name, metaFlags | kVectorLikeMetaFlag);
    else if constexpr (std::is_same_v<Value, ColorRGBAf>)
    {
        transfer.BeginTransfer(name, "ColorRGBA", &value, metaFlags | kVectorLikeMetaFlag);
        transfer.Transfer(value.r, "r", kHiddenMetaFlag);
        transfer.Transfer(value.g, "g", kHiddenMetaFlag);
        transfer.Transfer(value.b, "b", kHiddenMetaFlag);
        transfer.Transfer(value.a, "a", kHiddenMetaFlag);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<Value, ColorRGBA32>)
    {
        static_assert(sizeof(ColorRGBA32) == sizeof(uint32_t));
        transfer.BeginTransfer(name, "ColorRGBA", &value, metaFlags);
        transfer.SetVersion(ColorRGBA32::kTransferVersion);
        transfer.Transfer(*reinterpret_cast<uint32_t*>(&value), "rgba", kHiddenMetaFlag);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<Value, AABB>)
    {
        transfer.BeginTransfer(name, "AABB", &value, metaFlags);
        DescribeValue(transfer, value.m_Center, "m_Center", 0);
        DescribeValue(transfer, value.m_Extent, "m_Extent", 0);
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(value, name, metaFlags);
}

// The "vector" node of a collection: one default element describes them all.
template<class Element>
void DescribeValueCollection(ProxyTransfer& transfer, const char* name, int metaFlags)
{
    transfer.BeginTransfer(name, "vector", nullptr, metaFlags);
    std::int32_t size = 0;
    transfer.BeginArrayTransfer("Array", "Array", size, 0);
    Element element{};
    DescribeValue(transfer, element, "data", 0);
    transfer.EndArrayTransfer();
    if constexpr (std::is_same_v<Element, uint8_t>)
        transfer.Align();
    transfer.EndTransfer();
}
} // namespace ScriptFields

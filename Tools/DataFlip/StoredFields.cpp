// Test tooling: walks each stored object's type tree over its bytes. A walk
// that does not end exactly where the object's bytes end is dropped: the
// offsets it found could be wrong.
#include "Tools/DataFlip/StoredFields.h"

#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace
{
constexpr std::uint32_t kAlignAfter = 0x4000;
// Arrays are walked whole (their end must be found) but only their first
// elements give fields: a mesh's thousand vertices are alike.
constexpr std::int64_t kElementsListed = 2;
constexpr std::int64_t kMaxElements = 1 << 26;

struct Walk
{
    const std::uint8_t* bytes = nullptr; // the object's
    std::uint64_t size = 0;
    std::uint64_t fileOffset = 0; // of the object's first byte
    std::uint64_t at = 0;
    StoredFile* out = nullptr;
    bool swap = false;
};

std::int64_t ReadInt(const Walk& walk, int size)
{
    std::uint8_t raw[8] = {};
    std::memcpy(raw, walk.bytes + walk.at, size_t(size));
    if (walk.swap)
        std::reverse(raw, raw + size);
    if (size == 8)
    {
        std::int64_t v;
        std::memcpy(&v, raw, 8);
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, raw, 4);
    return v;
}

bool IsIntegerType(const std::string& type)
{
    return type == "int" || type == "SInt32" || type == "UInt32" || type == "unsigned int";
}

// Names of integers the code uses to count, index, size or offset something.
bool NamesAPlace(const std::string& name)
{
    std::string lower;
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"count", "index", "size", "offset", "first", "start", "length", "num", "vertex", "byte"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

void Add(Walk& walk, StoredFieldKind kind, int size, const std::string& name, std::int64_t value, bool listed,
         std::uint64_t ahead = 0)
{
    if (listed)
        walk.out->fields.push_back({kind, walk.fileOffset + walk.at + ahead, size, name, value});
}

bool WalkNode(Walk& walk, const TypeTree& node, const std::string& name, bool listed, int depth);

bool WalkArray(Walk& walk, const TypeTree& node, const std::string& name, bool listed, int depth)
{
    if (node.m_Children.size() != 2 || walk.at + 4 > walk.size)
        return false;
    const TypeTree& element = node.m_Children.back();
    const std::int64_t count = ReadInt(walk, 4);
    if (count < 0 || count > kMaxElements)
        return false;
    Add(walk, StoredFieldKind::Count, 4, name + ".size", count, listed);
    walk.at += 4;
    if (element.m_Children.empty())
    {
        if (element.m_ByteSize <= 0)
            return false;
        const std::uint64_t bytes = std::uint64_t(count) * std::uint64_t(element.m_ByteSize);
        if (bytes > walk.size - walk.at)
            return false;
        if (element.m_Type == "float" && element.m_ByteSize == 4)
            for (std::int64_t i = 0; i < std::min(count, kElementsListed); ++i)
                Add(walk, StoredFieldKind::Float, 4, name + "[" + std::to_string(i) + "]", 0, listed, std::uint64_t(4 * i));
        walk.at += bytes;
        return true;
    }
    if (count >= 2 && element.m_ByteSize > 0)
        Add(walk, StoredFieldKind::Records, element.m_ByteSize, name, count, listed);
    for (std::int64_t i = 0; i < count; ++i)
        if (!WalkNode(walk, element, name + "[" + std::to_string(i) + "]", listed && i < kElementsListed, depth + 1))
            return false;
    return true;
}

bool WalkNode(Walk& walk, const TypeTree& node, const std::string& name, bool listed, int depth)
{
    if (depth > kMaxTypeTreeDepth)
        return false;
    if (node.m_IsArray)
    {
        if (!WalkArray(walk, node, name, listed, depth))
            return false;
    }
    else if (node.m_Children.empty())
    {
        if (node.m_ByteSize <= 0 || std::uint64_t(node.m_ByteSize) > walk.size - walk.at)
            return false;
        if (node.m_Type == "float" && node.m_ByteSize == 4)
            Add(walk, StoredFieldKind::Float, 4, name, 0, listed);
        else if (IsIntegerType(node.m_Type) && node.m_ByteSize == 4 && NamesAPlace(node.m_Name))
            Add(walk, StoredFieldKind::Integer, 4, name, ReadInt(walk, 4), listed);
        walk.at += std::uint64_t(node.m_ByteSize);
    }
    else
    {
        const bool reference = node.m_Type.rfind("PPtr<", 0) == 0;
        for (const TypeTree& child : node.m_Children)
        {
            if (reference && child.m_Name == "m_PathID" && child.m_Children.empty() &&
                (child.m_ByteSize == 4 || child.m_ByteSize == 8) && std::uint64_t(child.m_ByteSize) <= walk.size - walk.at)
            {
                Add(walk, StoredFieldKind::Reference, child.m_ByteSize, name, ReadInt(walk, child.m_ByteSize), listed);
                walk.at += std::uint64_t(child.m_ByteSize);
                continue;
            }
            if (!WalkNode(walk, child, name + "." + child.m_Name, listed, depth + 1))
                return false;
        }
    }
    if (node.m_MetaFlag & kAlignAfter)
        walk.at = (walk.at + 3) & ~std::uint64_t(3);
    return walk.at <= walk.size;
}

void Put(std::vector<std::uint8_t>& bytes, const void* value, size_t size)
{
    const std::uint8_t* p = static_cast<const std::uint8_t*>(value);
    bytes.assign(p, p + size);
}

FieldChange FloatChange(float value, const char* what)
{
    FieldChange change;
    Put(change.bytes, &value, 4);
    change.what = what;
    return change;
}

FieldChange IntChange(std::int64_t value, int size, const std::string& what)
{
    FieldChange change;
    if (size == 8)
        Put(change.bytes, &value, 8);
    else
    {
        const std::int32_t v = std::int32_t(value);
        Put(change.bytes, &v, 4);
    }
    change.what = what;
    return change;
}
} // namespace

bool ListStoredFields(const std::string& path, StoredFile& file, std::string& error)
{
    SerializedFile serialized;
    if (!serialized.InitializeRead(path, ResourceImageGroup(), 1 << 16, 4, 0))
    {
        error = "the engine's reader refused it";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [pathID, info] : serialized.GetObjects())
    {
        file.objects.push_back({pathID, info.classID});
        const auto type = serialized.GetTypes().find(info.typeID);
        const TypeTree* tree = type == serialized.GetTypes().end() ? nullptr : type->second.GetOldType();
        if (tree == nullptr || info.isDestroyed || std::uint64_t(info.byteStart) + info.byteSize > bytes.size())
        {
            ++file.objectsSkipped;
            continue;
        }
        StoredFile one;
        Walk walk;
        walk.bytes = bytes.data() + info.byteStart;
        walk.size = info.byteSize;
        walk.fileOffset = info.byteStart;
        walk.out = &one;
        walk.swap = serialized.ShouldSwapEndian();
        if (WalkNode(walk, *tree, tree->m_Type, true, 0) && walk.at == walk.size)
        {
            ++file.objectsWalked;
            file.fields.insert(file.fields.end(), one.fields.begin(), one.fields.end());
        }
        else
            ++file.objectsSkipped;
    }
    return true;
}

std::vector<FieldChange> ChangesFor(const StoredField& field, const StoredFile& file,
                                    const std::vector<std::uint8_t>& original)
{
    std::vector<FieldChange> changes;
    switch (field.kind)
    {
    case StoredFieldKind::Float:
        changes.push_back(FloatChange(std::numeric_limits<float>::quiet_NaN(), "NaN"));
        changes.push_back(FloatChange(std::numeric_limits<float>::infinity(), "+inf"));
        changes.push_back(FloatChange(-std::numeric_limits<float>::infinity(), "-inf"));
        changes.push_back(FloatChange(3e38f, "3e38"));
        changes.push_back(FloatChange(-3e38f, "-3e38"));
        break;
    case StoredFieldKind::Count:
    case StoredFieldKind::Integer:
        changes.push_back(IntChange(0, 4, "0"));
        changes.push_back(IntChange(-1, 4, "-1"));
        changes.push_back(IntChange(field.value + 1, 4, std::to_string(field.value) + " + 1"));
        changes.push_back(IntChange(std::numeric_limits<std::int32_t>::max(), 4, "2^31 - 1"));
        break;
    case StoredFieldKind::Reference:
    {
        // The object the reference names, if it is in this file, tells its class.
        int classID = -1;
        std::int64_t highest = 0;
        for (const StoredObject& o : file.objects)
        {
            highest = std::max(highest, o.pathID);
            if (o.pathID == field.value)
                classID = o.classID;
        }
        for (const StoredObject& o : file.objects)
            if (field.value != 0 && o.classID != classID)
            {
                changes.push_back(IntChange(o.pathID, field.size, "object " + std::to_string(o.pathID) + " of class " +
                                                                     std::to_string(o.classID)));
                break;
            }
        changes.push_back(IntChange(highest + 1000, field.size, "a missing object"));
        break;
    }
    case StoredFieldKind::Records:
        if (original.size() == size_t(field.size) * 2)
        {
            FieldChange change;
            change.bytes.assign(original.begin() + field.size, original.end());
            change.bytes.insert(change.bytes.end(), original.begin(), original.begin() + field.size);
            change.what = "the first two swapped";
            changes.push_back(change);
        }
        break;
    }
    return changes;
}

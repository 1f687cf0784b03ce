#pragma once
// Test tooling: the fields of a serialized file's objects, found by walking
// each object's stored type tree over its bytes with the engine's own file
// reader, so the data fuzzer can change one field at a time: where each
// float, count, integer, object reference and array of records lies.

#include <cstdint>
#include <string>
#include <vector>

enum class StoredFieldKind
{
    Float,     // a float
    Count,     // the element count of an array
    Integer,   // an int whose name says it counts, indexes, sizes or offsets
    Reference, // the path ID of an object reference
    Records,   // an array of two or more records of one fixed size
};

struct StoredField
{
    StoredFieldKind kind = StoredFieldKind::Float;
    std::uint64_t offset = 0; // in the file
    int size = 0;             // bytes of the value; for records, of one record
    std::string name;         // class name, then the field path: "Transform.m_LocalRotation.x"
    std::int64_t value = 0;   // an integer's or a count's stored value
};

struct StoredObject
{
    std::int64_t pathID = 0;
    int classID = 0;
};

struct StoredFile
{
    std::vector<StoredField> fields;
    std::vector<StoredObject> objects;
    int objectsWalked = 0;  // objects whose walk ended where their bytes end
    int objectsSkipped = 0; // no stored tree, or a walk that did not fit
};

// False (with the reason) when the engine's reader refuses the file.
bool ListStoredFields(const std::string& path, StoredFile& file, std::string& error);

// One change to try for a field: the bytes written at its offset, and what
// they mean ("NaN", "count + 1", "a Transform's ID", ...).
struct FieldChange
{
    std::vector<std::uint8_t> bytes;
    std::string what;
};

// The hostile values for a field: for a float NaN, both infinities and
// ±3e38; for a count or an integer 0, -1, the count + 1 and 2^31 - 1; for a
// reference an object of another class and a missing one; for records the
// first two swapped (`original` holds the field's stored bytes).
std::vector<FieldChange> ChangesFor(const StoredField& field, const StoredFile& file,
                                    const std::vector<std::uint8_t>& original);

#pragma once
// Arrays of the mesh area: value arrays cross as raw element storage, so every
// native element type has the managed element's exact size.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GraphicsTypes/BoneInfluence.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"

#include <cstdint>
#include <cstring>
#include <vector>

static_assert(sizeof(Vector2f) == 8 && sizeof(Vector3f) == 12 && sizeof(Vector4f) == 16);
static_assert(sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBA32) == 4);
static_assert(sizeof(BoneInfluence) == 32 && sizeof(Matrix4x4f) == 64 && sizeof(AABB) == 24);

// Sub-mesh counts, material slots and combined entries a script may ask for:
// a renderer draws one sub-mesh per material slot, and there is no use in
// more sub-meshes than a mesh holds vertices. Refused beyond, before anything
// is sized by them.
constexpr int kMaxSubMeshSlots = 65535;

// Length 0 for a null array.
inline uint32_t MeshArrayLength(MonoArray* array)
{
    return uint32_t(scripting_array_length_safe(array));
}

// The first element, or null for a null or empty array.
template<class T>
T* MeshArrayData(MonoArray* array)
{
    if (MeshArrayLength(array) == 0)
        return nullptr;
    return static_cast<T*>(scripting_array_element_ptr(array, 0, int(sizeof(T))));
}

template<class T>
MonoArray* NewMeshArray(MonoClass* elementClass, uint32_t count)
{
    return scripting_array_new(elementClass, int(sizeof(T)), count);
}

template<class T>
MonoArray* NewMeshArrayFrom(MonoClass* elementClass, const T* values, size_t count)
{
    MonoArray* array = NewMeshArray<T>(elementClass, uint32_t(count));
    if (count != 0)
        std::memcpy(MeshArrayData<T>(array), values, count * sizeof(T));
    return array;
}

// A managed int array of the indices.
MonoArray* NewIndexArray(const std::vector<uint32_t>& indices);

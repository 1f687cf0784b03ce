#pragma once
// Test tooling: meshes in the stored layouts of older files, which the player
// only reads: layout versions 1 to 7 (with their stored type tree, for the
// tolerant reader) and the compatibility layout of one old release (plain
// bytes, read under kWorkaroundOlderEngineVersion). Not a player feature.
#include "Runtime/Filters/Mesh/MeshLegacyRecords.h"
#include "Runtime/Filters/Mesh/SubMesh.h"
#include "Runtime/GraphicsTypes/BoneInfluence.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>
#include <string>
#include <vector>

struct LegacyMeshContent
{
    std::string name = "legacy";
    std::vector<SubMesh> subMeshes;
    std::vector<uint16_t> indices;
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uv;
    std::vector<Vector2f> uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPoses;
    // Written for versions 1 (level-of-detail lists) and 1 to 2 (tangent
    // space) only; an empty list leaves the field out.
    std::vector<DeprecatedLOD> lods;
    std::vector<DeprecatedTangent> tangentSpace;
};

// Versions 1 to 5 store the separate arrays, 6 and 7 the vertex block;
// version 1 stores the first sub-mesh layout.
void WriteLegacyMesh(const LegacyMeshContent& content, int version, TypeTree& tree, std::vector<uint8_t>& bytes);

// The old release's layout, uncompressed (the vertex block in its old form).
std::vector<uint8_t> WriteCompatibilityMesh(const LegacyMeshContent& content);

#pragma once
// Drawing a mesh or one of its sub-meshes, procedural geometry without vertex
// data, and a sprite's geometry through the streaming buffer. Main thread,
// through GetGfxDevice.
#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstdint>

class ChannelAssigns;
class ComputeBuffer;
class Matrix4x4f;
class Mesh;
class Sprite;
class VBO;
struct ColorRGBA32;
struct SpriteVertex;
struct ColorRGBAf;
struct Quaternionf;
struct Vector3f;

namespace DrawUtil
{
// subMesh is clamped to the last sub-mesh (0 for a mesh without any). The
// last argument is not used.
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subMesh, unsigned unused = 0);
// From the mesh's shared buffer for the channels; nothing without one.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMesh);
// With the object matrix set (no scale, resp. uniform scale) and, when there
// is a current camera, its view; both restored afterwards. subMesh -1 draws
// every sub-mesh.
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh = -1);
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh = -1);
// Instanced draws need the instancing capability; indirect ones instancing
// and compute shaders. Errors are logged and nothing is drawn.
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBuffer* bufferWithArgs, unsigned argsOffset);
// Untransformed, in one colour.
void DrawSpriteRaw(const ChannelAssigns& channels, Sprite& sprite, const ColorRGBAf& color);
// A sprite mesh through the dynamic buffer, untransformed, in one vertex
// colour; false when the buffer gives no chunk.
bool DrawSpriteGeometry(const ChannelAssigns& channels, uint32_t channelMask, const SpriteVertex* vertices, uint32_t vertexCount,
                        const uint16_t* indices, uint32_t indexCount, const ColorRGBA32& color);
}

// Each component clamped to 0..1, times 255, rounded half up; blue and red
// swapped when the device wants its vertex colours swizzled.
ColorRGBA32 ToVertexColor(const ColorRGBAf& color, bool swizzle);

#pragma once
// The part of a texture that texture environments use: the base of the
// texture asset class (Tovix::Texture), kept here so that this library links
// no texture library.
//
// A texture keeps the list of texture environments that show it, so that it can
// tell them when its UV scale or mip bias changes. Each TexEnv stores its index
// in that list; removal moves the last user into the freed slot.

#include "Runtime/GfxDevice/BuiltinParams/GfxDeviceTypes.h"

#include <cstddef>
#include <vector>

namespace Tessaline
{
class TexEnv;
}

class Texture
{
public:
    Texture();
    // Users still registered are detached (their texture becomes none), so a
    // TexEnv never points at a destroyed texture.
    virtual ~Texture();

    virtual TextureDimension GetDimension() const = 0;
    virtual int GetGLWidth() const = 0;
    virtual int GetGLHeight() const = 0;

    TextureID GetTextureID() const { return m_TexID; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetMipBias() const { return m_MipBias; }

    // Both tell every registered TexEnv.
    void SetUVScale(float x, float y);
    void SetMipBias(float bias);

    // Appends the TexEnv and stores this texture and the back index in it.
    void AddTexEnvUser(Tessaline::TexEnv* user);
    // Moves the last user into the slot, fixes its index, and clears the
    // removed TexEnv's texture and index.
    void RemoveTexEnvUser(Tessaline::TexEnv* user, unsigned index);
    size_t GetTexEnvUserCount() const { return m_TexEnvUsers.size(); }
    // Clears every user's texture and index and empties the list.
    void ClearTexEnvUsers();

protected:
    TextureID m_TexID;
    float m_TexelSizeX, m_TexelSizeY;
    float m_UVScaleX, m_UVScaleY;
    float m_MipBias;

private:
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::vector<Tessaline::TexEnv*> m_TexEnvUsers;
};

namespace builtintex
{
// The device texture shown for an unassigned property of that dimension.
// What SetDefaultTexture stored, 0 until then: the textures library (above this
// one) stores its built-in defaults when it makes them and clears them when it
// releases them.
TextureID GetDefaultTexture(TextureDimension dimension);
void SetDefaultTexture(TextureDimension dimension, TextureID id);
}

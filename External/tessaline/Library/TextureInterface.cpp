/*
 * Keeps a texture and the texture environments showing it linked both ways, so that scale and bias
 * changes reach every registered user through the list. The index stored in a TexEnv must match
 * its slot, which adding, removing and clearing all maintain. A small table of default textures
 * per dimension sits beside this.
 */
#include "External/tessaline/Library/TextureInterface.h"

#include "External/tessaline/Library/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"

Texture::Texture()
    : m_TexelSizeX(1.0f), m_TexelSizeY(1.0f), m_UVScaleX(1.0f), m_UVScaleY(1.0f), m_MipBias(0.0f)
{
}

Texture::~Texture()
{
    ClearTexEnvUsers();
}

void Texture::ClearTexEnvUsers()
{
    // Detaches directly: RemoveTexEnvUser would reorder the list during the loop.
    for (Tessaline::TexEnv* user : m_TexEnvUsers)
        user->SetTextureRegistration(nullptr, 0);
    m_TexEnvUsers.clear();
}

void Texture::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
    for (Tessaline::TexEnv* user : m_TexEnvUsers)
        user->TextureUVScaleChanged(x, y);
}

void Texture::SetMipBias(float bias)
{
    m_MipBias = bias;
    for (Tessaline::TexEnv* user : m_TexEnvUsers)
        user->TextureMipBiasChanged(bias);
}

void Texture::AddTexEnvUser(Tessaline::TexEnv* user)
{
    user->SetTextureRegistration(this, unsigned(m_TexEnvUsers.size()));
    m_TexEnvUsers.push_back(user);
}

void Texture::RemoveTexEnvUser(Tessaline::TexEnv* user, unsigned index)
{
    AssertMsg(index < m_TexEnvUsers.size() && m_TexEnvUsers[index] == user, "TexEnv is not a user of this texture");
    if (index >= m_TexEnvUsers.size() || m_TexEnvUsers[index] != user)
        return;
    Tessaline::TexEnv* last = m_TexEnvUsers.back();
    m_TexEnvUsers[index] = last;
    last->SetTextureRegistration(this, index);
    m_TexEnvUsers.pop_back();
    // Must come after the last user's index is fixed: when user is itself the last, that step
    // registers it again and this one clears it.
    user->SetTextureRegistration(nullptr, 0);
}

namespace builtintex
{
namespace
{
TextureID s_DefaultTextures[kTexDimCount];
}

TextureID GetDefaultTexture(TextureDimension dimension)
{
    if (dimension < 0 || dimension >= kTexDimCount)
        return TextureID();
    return s_DefaultTextures[dimension];
}

void SetDefaultTexture(TextureDimension dimension, TextureID id)
{
    if (dimension >= 0 && dimension < kTexDimCount)
        s_DefaultTextures[dimension] = id;
}
}

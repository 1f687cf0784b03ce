#include "Runtime/GfxDevice/TextureIdMap.h"

#include <sparsehash/dense_hash_map>

namespace
{
struct TextureIDEqual
{
    bool operator()(TextureID a, TextureID b) const { return a.m_ID == b.m_ID; }
};

// sparsehash's own allocator: the STL-label adapter lacks the allocator
// typedefs the table needs.
typedef google::dense_hash_map<TextureID, intptr_t, TextureIdMap::TextureIDHashFunctor, TextureIDEqual> TextureMap;

bool s_Inited = false;

// Made on first use and never destroyed: textures may be released during
// static destruction.
TextureMap& Textures()
{
    static TextureMap* s_Textures = new TextureMap(32);
    return *s_Textures;
}
}

void TextureIdMap::Initialize()
{
    if (s_Inited)
        return;
    s_Inited = true;
    Textures().set_empty_key(TextureID(-1));
    Textures().set_deleted_key(TextureID(-2));
}

intptr_t TextureIdMap::QueryNativeTexture(TextureID id)
{
    if (!s_Inited || id.m_ID == -1 || id.m_ID == -2)
        return 0;
    TextureMap::const_iterator it = Textures().find(id);
    return it == Textures().end() ? 0 : it->second;
}

void TextureIdMap::UpdateTexture(TextureID id, intptr_t nativeTex)
{
    Initialize();
    if (id.m_ID == -1 || id.m_ID == -2)
        return;
    Textures()[id] = nativeTex;
}

void TextureIdMap::RemoveTexture(TextureID id)
{
    if (!s_Inited || id.m_ID == -1 || id.m_ID == -2)
        return;
    Textures().erase(id);
}

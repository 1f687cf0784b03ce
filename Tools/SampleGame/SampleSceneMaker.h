#pragma once
// What the sample's level writers share: the maker of the objects a level
// stores, and the lit materials, primitive meshes and mesh renderers they
// put on its game objects.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"
#include "Tools/SampleGame/SampleSceneLayout.h"

#include "External/FMOD/Tests/Writer/AudioFixtureWriter.h"

#include <vector>

namespace SampleScene
{
const float kDegrees = 3.14159265f / 180.0f;

inline Vector3f ToVector(const Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline ColorRGBAf ToColor(const Rgb& c)
{
    return ColorRGBAf(c.r, c.g, c.b, 1.0f);
}

inline ColorRGBA32 ToColor32(const Rgb8& c)
{
    return ColorRGBA32(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255);
}

// Everything made goes into `made`, destroyed by the writer after the write.
class Maker
{
public:
    explicit Maker(std::vector<Object*>& made) : m_Made(made) {}

    template<class T>
    T* Make(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
            return nullptr;
        m_Made.push_back(object);
        object->Reset();
        return static_cast<T*>(object);
    }

    template<class T>
    T* Add(Tovix::GameObject& go, int classID)
    {
        T* component = Make<T>(classID);
        if (component != nullptr)
            Tovix::GameObject::AddComponentInternal(go, *component);
        return component;
    }

private:
    std::vector<Object*>& m_Made;
};

// The shader is not parsed here (no device): the stored properties are set as they are read.
inline Tovix::Material* MakeLitMaterial(Maker& maker, Shader* lit, const char* name, const ColorRGBAf& color,
                                 Texture2D* texture)
{
    Tovix::Material* material = maker.Make<Tovix::Material>(ClassID(Material));
    if (material == nullptr)
        return nullptr;
    material->SetName(name);
    material->SetShader(lit);
    material->GetSavedProperties().m_Colors[Tessaline::MakeFastPropertyName("_Color")] = color;
    if (texture != nullptr)
        material->GetSavedProperties().m_TexEnvs[Tessaline::MakeFastPropertyName("_MainTex")].m_Texture =
            PPtr<Tovix::Texture>(texture);
    return material;
}

inline Mesh* MakePrimitive(Maker& maker, const char* resourceName, const char* name)
{
    Mesh* mesh = maker.Make<Mesh>(ClassID(Mesh));
    if (mesh == nullptr || !FillPrimitiveMesh(*mesh, resourceName))
        return nullptr;
    mesh->SetName(name);
    return mesh;
}

inline bool AddMeshRenderer(Maker& maker, Tovix::GameObject& go, Mesh* mesh, Tovix::Material* material, bool casts)
{
    MeshFilter* filter = maker.Add<MeshFilter>(go, ClassID(MeshFilter));
    MeshRenderer* renderer = maker.Add<MeshRenderer>(go, ClassID(MeshRenderer));
    if (filter == nullptr || renderer == nullptr || mesh == nullptr || material == nullptr)
        return false;
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Tovix::Material>(material), 0);
    renderer->SetCastShadows(casts);
    renderer->SetReceiveShadows(true);
    return true;
}
// A mono Ogg Vorbis clip of the samples at the tone's rate, decoded when
// loaded.
inline AudioClip* MakeVorbisClip(Maker& maker, const char* name, const std::vector<float>& samples, bool is3D)
{
    AudioClip* clip = maker.Make<AudioClip>(ClassID(AudioClip));
    if (clip == nullptr)
        return nullptr;
    const AudioBytes ogg = WriteVorbis(samples, 1, kToneRate);
    if (ogg.empty())
        return nullptr;
    clip->SetName(name);
    clip->m_Type = FMOD_SOUND_TYPE_OGGVORBIS;
    clip->m_Format = FMOD_SOUND_FORMAT_PCM16;
    clip->m_Channels = 1;
    clip->m_Frequency = kToneRate;
    clip->m_3D = is3D;
    clip->m_Stream = 0;
    clip->m_AudioData.assign(ogg.begin(), ogg.end());
    return clip;
}
} // namespace SampleScene

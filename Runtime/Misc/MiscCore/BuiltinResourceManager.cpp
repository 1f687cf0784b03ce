#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
BuiltinResourceManager* gBuiltinResourceManager = nullptr;
bool s_AreResourcesInitialized = false;

const char* const kBuiltinResourcePath = "Library/tovix default resources";

struct BuiltinEntry
{
    const char* name;
    const char* className;
    int fileID;
};

const BuiltinEntry kBuiltinResources[] = {
    {"Internal-ErrorShader.shader", "Shader", 17},
    {"Shadow-ScreenBlur.shader", "Shader", 60},
    {"Camera-DepthTexture.shader", "Shader", 61},
    {"Camera-DepthNormalTexture.shader", "Shader", 62},
    {"Internal-PrePassLighting.shader", "Shader", 63},
    {"Internal-PrePassCollectShadows.shader", "Shader", 64},
    {"Internal-CombineDepthNormals.shader", "Shader", 65},
    {"Internal-BlitCopy.shader", "Shader", 66},
    {"Shadow-ScreenBlurRotated.shader", "Shader", 67},
    {"Internal-Clear.shader", "Shader", 68},
    {"Internal-Flare.shader", "Shader", 102},
    {"Internal-Halo.shader", "Shader", 105},
    {"Soft.psd", "Texture2D", 10001},
    {"Internal-GUITextureClip.shader", "Shader", 9000},
    {"Internal-GUITextureClipText.shader", "Shader", 9001},
    {"Internal-GUITexture.shader", "Shader", 9002},
    {"Internal-GUITextureBlit.shader", "Shader", 9003},
    {"Arial.ttf", "Material", 10100},
    {"Font.shader", "Shader", 10101},
    {"Arial.ttf", "Font", 10102},
    {"Arial.ttf", "Texture2D", 10103},
    {"Cube.fbx", "Mesh", 10202},
    {"New-Cylinder.fbx", "Mesh", 10206},
    {"New-Sphere.fbx", "Mesh", 10207},
    {"New-Capsule.fbx", "Mesh", 10208},
    {"New-Plane.fbx", "Mesh", 10209},
    {"Quad.fbx", "Mesh", 10210},
    {"icosphere.fbx", "Mesh", 10211},
    {"icosahedron.fbx", "Mesh", 10212},
    {"pyramid.fbx", "Mesh", 10213},
    {"Sphere.fbx", "Mesh", 10200},
    {"Cylinder.fbx", "Mesh", 10203},
    {"Plane.fbx", "Mesh", 10204},
    {"Capsule.fbx", "Mesh", 10205},
    {"EscToExit_back.png", "Texture2D", 10401},
    {"EscToExit_text.png", "Texture2D", 10402},
    {"WarningSign.psd", "Texture2D", 10411},
    {"Sprites-Default.shader", "Shader", 10753},
    {"Sprites-Default.mat", "Material", 10754},
    {"GameSkin/GameSkin.guiskin", "DazuRavodorud", 11000},
    {"GameSkin/box.png", "Texture2D", 11001},
    {"GameSkin/button active.png", "Texture2D", 11002},
    {"GameSkin/button hover.png", "Texture2D", 11003},
    {"GameSkin/button on hover.png", "Texture2D", 11004},
    {"GameSkin/button on.png", "Texture2D", 11005},
    {"GameSkin/button.png", "Texture2D", 11006},
    {"GameSkin/horizontal scrollbar thumb.png", "Texture2D", 11007},
    {"GameSkin/horizontal scrollbar.png", "Texture2D", 11008},
    {"GameSkin/horizontalslider.png", "Texture2D", 11009},
    {"GameSkin/slider thumb active.png", "Texture2D", 11010},
    {"GameSkin/slider thumb.png", "Texture2D", 11011},
    {"GameSkin/slidert humb hover.png", "Texture2D", 11012},
    {"GameSkin/toggle active.png", "Texture2D", 11013},
    {"GameSkin/toggle hover.png", "Texture2D", 11014},
    {"GameSkin/toggle on hover.png", "Texture2D", 11015},
    {"GameSkin/toggle on.png", "Texture2D", 11016},
    {"GameSkin/toggle on active.png", "Texture2D", 11017},
    {"GameSkin/toggle.png", "Texture2D", 11018},
    {"GameSkin/vertical scrollbar thumb.png", "Texture2D", 11019},
    {"GameSkin/vertical scrollbar.png", "Texture2D", 11020},
    {"GameSkin/verticalslider.png", "Texture2D", 11021},
    {"GameSkin/window on.png", "Texture2D", 11022},
    {"GameSkin/window.png", "Texture2D", 11023},
    {"GameSkin/textfield.png", "Texture2D", 11024},
    {"GameSkin/textfield on.png", "Texture2D", 11025},
    {"GameSkin/textfield hover.png", "Texture2D", 11026},
    {"DeveloperConsole", "MonoScript", 11998},
    {"UserAuthorizationDialog", "MonoScript", 11999},
    {"Terrain", "MonoScript", 12000},
    {"GUISkin", "MonoScript", 12001},
};

// By name (byte-wise), then by class ID.
bool Before(const BuiltinResourceManager::Resource& lhs, const BuiltinResourceManager::Resource& rhs)
{
    const int order = std::strcmp(lhs.name, rhs.name);
    return order != 0 ? order < 0 : lhs.classID < rhs.classID;
}
}

BuiltinResourceManager::BuiltinResourceManager()
    : m_Registered(false)
{
}

void BuiltinResourceManager::InitializeAllResources()
{
    m_ResourcePath = kBuiltinResourcePath;
    m_Registered = true;
    for (const BuiltinEntry& entry : kBuiltinResources)
        RegisterResource(entry.fileID, entry.name, entry.className);
    SortResources();
    s_AreResourcesInitialized = true;
}

bool BuiltinResourceManager::AreResourcesInitialized()
{
    return s_AreResourcesInitialized;
}

void BuiltinResourceManager::RegisterResource(int fileID, const char* name, const char* className, unsigned char flags)
{
    Resource resource;
    resource.name = name;
    resource.classID = Object::StringToClassID(className);
    resource.fileID = fileID;
    IPersistentManager* persistent = GetPersistentManagerInterface();
    resource.instanceID = persistent != nullptr ? persistent->GetInstanceIDFromPathAndFileID(m_ResourcePath, fileID) : 0;
    resource.flags = flags;
    m_Resources.push_back(resource);
}

void BuiltinResourceManager::RegisterShader(int fileID, const char* name, const char*, unsigned char flags)
{
    RegisterResource(fileID, name, "Shader", flags);
}

void BuiltinResourceManager::SortResources()
{
    std::stable_sort(m_Resources.begin(), m_Resources.end(), Before);
}

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name)
{
    if (m_Resources.empty())
        return nullptr;
    Resource key;
    key.name = name.c_str();
    key.classID = classID;
    std::vector<Resource>::const_iterator found = std::lower_bound(m_Resources.begin(), m_Resources.end(), key, Before);
    // Exact class only: a base class finds nothing.
    if (found == m_Resources.end() || name != found->name || found->classID != classID)
        return nullptr;

    Object* object = nullptr;
    if (found->instanceID != 0)
    {
        object = Object::IDToPointer(found->instanceID);
        IPersistentManager* persistent = GetPersistentManagerInterface();
        if (object == nullptr && persistent != nullptr)
            object = persistent->ReadObject(found->instanceID);
    }
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;
    if (m_ReportedMissing.insert(std::make_pair(classID, name)).second)
        ErrorString(("The resource " + name + " could not be loaded from the resource file!").c_str());
    return nullptr;
}

std::vector<Object*> BuiltinResourceManager::GetAllResources()
{
    std::vector<Object*> objects;
    objects.reserve(m_Resources.size());
    for (const Resource& resource : m_Resources)
        objects.push_back(GetResource(resource.classID, resource.name));
    return objects;
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const Resource& resource : m_Resources)
        if (Object* object = Object::IDToPointer(resource.instanceID))
            DestroySingleObject(object);
    m_Resources.clear();
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    if (gBuiltinResourceManager == nullptr)
        gBuiltinResourceManager = new BuiltinResourceManager();
    return *gBuiltinResourceManager;
}

void CleanupBuiltinResourceManager()
{
    delete gBuiltinResourceManager;
    gBuiltinResourceManager = nullptr;
    s_AreResourcesInitialized = false;
}

Object* GetBuiltinResourceOfClass(int classID, const std::string& name)
{
    if (name.empty())
    {
        ErrorString("Invalid path");
        return nullptr;
    }
    return GetBuiltinResourceManager().GetResource(classID, name);
}

#pragma once
// The built-in light-volume meshes of the pre-pass, served by the built-in
// resource table from a stand-in resource file and filled with the shapes
// the project's tooling writes. Lives for one test.

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshDeviceHooks.h"
#include "Runtime/Graphics/MeshDrawServices.h"
#include "Runtime/Misc/MiscCore/BuiltinResourceManager.h"
#include "Tools/DataFolderWriter/PrimitiveMeshes.h"

#include <gtest/gtest.h>

class ScopedPrePassLightMeshes
{
public:
    ScopedPrePassLightMeshes()
    {
        // Meshes draw through the services their library installs.
        m_InstalledHooks = GetMeshDrawServices() == nullptr;
        if (m_InstalledHooks)
            InstallMeshDeviceHooks();
        static const char* const kNames[3] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
        for (int i = 0; i < 3; ++i)
        {
            m_Files.AddStoredObject("resources", ClassID(Mesh));
            GetBuiltinResourceManager().RegisterResource(i + 1, kNames[i], "Mesh");
        }
        GetBuiltinResourceManager().SortResources();
        for (int i = 0; i < 3; ++i)
        {
            meshes[i] = dynamic_cast<Mesh*>(GetBuiltinResourceManager().GetResource(ClassID(Mesh), kNames[i]));
            EXPECT_NE(nullptr, meshes[i]) << kNames[i];
            if (meshes[i] != nullptr)
            {
                EXPECT_TRUE(FillPrimitiveMesh(*meshes[i], kNames[i]));
            }
        }
    }
    ~ScopedPrePassLightMeshes()
    {
        for (Mesh* mesh : meshes)
            if (mesh != nullptr)
                DestroySingleObject(mesh);
        CleanupBuiltinResourceManager();
        if (m_InstalledHooks)
            UninstallMeshDeviceHooks();
    }
    ScopedPrePassLightMeshes(const ScopedPrePassLightMeshes&) = delete;
    ScopedPrePassLightMeshes& operator=(const ScopedPrePassLightMeshes&) = delete;

    // The coarse sphere, the fine sphere, the pyramid.
    Mesh* meshes[3] = {nullptr, nullptr, nullptr};

private:
    FakePersistentManager m_Files;
    bool m_InstalledHooks = false;
};

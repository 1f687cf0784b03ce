// The graphics settings: the render manager lives with the class, not with a
// loaded object, and the always-included shaders keep their stored order.

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace
{
typedef std::vector<std::uint8_t> Bytes;

void Int(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(std::uint8_t(value >> shift));
}

// A count, then each reference as the in-memory form stores it (the
// instance ID as its file ID, path 0).
Bytes StoredShaders(const std::vector<int>& instanceIDs)
{
    Bytes bytes;
    Int(bytes, std::uint32_t(instanceIDs.size()));
    for (int id : instanceIDs)
    {
        Int(bytes, std::uint32_t(id));
        Int(bytes, 0);
    }
    return bytes;
}

GraphicsSettings* NewSettings()
{
    return static_cast<GraphicsSettings*>(Object::Produce(ClassID(GraphicsSettings), 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

TEST(GraphicsSettings, TheRenderManagerExistsWithoutASettingsObject)
{
    StartSceneForTests();
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
    ASSERT_NE(nullptr, GetRenderManagerPtr());
    EXPECT_EQ(GetRenderManagerPtr(), &GetRenderManager());
}

TEST(GraphicsSettings, AlwaysIncludedShadersLoadInStoredOrder)
{
    StartSceneForTests();
    for (const std::vector<int>& ids : {std::vector<int>{}, std::vector<int>{31, 7, 19}})
    {
        GraphicsSettings* settings = NewSettings();
        ReadStreamedObject(*settings, StoredShaders(ids));
        const std::vector<PPtr<Shader>>& shaders = settings->GetAlwaysIncludedShaders();
        ASSERT_EQ(ids.size(), shaders.size());
        EXPECT_EQ(shaders.size(), shaders.capacity());
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(ids[i], shaders[i].GetInstanceID());
        EXPECT_EQ(StoredShaders(ids), WriteStreamedObject(*settings));
        settings->Reset();
        EXPECT_EQ(ids.size(), settings->GetAlwaysIncludedShaders().size()) << "reset keeps the loaded list";
        DestroySingleObject(settings);
    }
}

#pragma once
// The object model for the terrain tests, a terrain asset made from code, a
// user game object that records the "OnTerrainChanged" flags it receives, and
// a physics module that records the height-field calls.
#include "External/PhysicsKit/NxMeshes.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/StrictPhysics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TerrainTest
{
struct Notice
{
    int receiver;
    int flags;
};

inline std::vector<Notice>& Notices()
{
    static std::vector<Notice> notices;
    return notices;
}

inline void RecordTerrainChanged(void* receiver, int, MessageData& data)
{
    Notices().push_back({static_cast<Tovix::Component*>(receiver)->GetGameObject().GetInstanceID(), data.GetData<int>()});
}

inline void RegisterTerrainListener()
{
    Tovix::GameObject::RegisterMessageHandler(kListenerClassID, kTerrainChanged, &RecordTerrainChanged, kIntParameter);
}

// Before any test starts the scene, whichever fixture does it.
inline const bool gTerrainListenerInstalled = (SceneTestExtraHandlers() = &RegisterTerrainListener, true);

inline void StartTerrainScene()
{
    StartSceneForTests();
}

inline TerrainData* NewTerrainData(int resolution = 0)
{
    StartTerrainScene();
    TerrainData* data = static_cast<TerrainData*>(
        Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kCreateObjectDefault));
    data->Reset();
    data->GetHeightmap().SetResolution(resolution);
    return data;
}

// A game object that records what its terrain tells it.
inline Tovix::GameObject& NewUser(const char* name)
{
    StartTerrainScene();
    return NewGameObject(name, nullptr, true);
}

// The flags each user received, in order, since the last call.
inline std::vector<Notice> TakeNotices()
{
    std::vector<Notice> taken;
    taken.swap(Notices());
    return taken;
}

// Height-field calls, with a copy of the samples each call was given.
class RecordingPhysics : public StrictPhysics
{
public:
    struct Call
    {
        std::string what;
        uint32_t rows = 0, columns = 0, stride = 0;
        float convexEdgeThreshold = 0.0f;
        int x = 0, z = 0, width = 0, height = 0;
        std::vector<uint8_t> samples;
    };

    RecordingPhysics() { SetIPhysics(this); }
    ~RecordingPhysics() { SetIPhysics(nullptr); }

    NxHeightField* CreateNxHeightField(NxHeightFieldDesc& desc) override
    {
        Record("create", desc);
        return reinterpret_cast<NxHeightField*>(&m_Field);
    }
    bool LoadHeightFieldFromDesc(NxHeightField&, const NxHeightFieldDesc& desc) override
    {
        Record("load", desc);
        return true;
    }
    bool UpdateHeightFieldBlock(NxHeightField&, int x, int z, int width, int height, int stride,
                                const void* samples) override
    {
        Call call;
        call.what = "update";
        call.x = x, call.z = z, call.width = width, call.height = height, call.stride = uint32_t(stride);
        const uint8_t* bytes = static_cast<const uint8_t*>(samples);
        call.samples.assign(bytes, bytes + size_t(width) * size_t(height) * 4);
        calls.push_back(call);
        return true;
    }
    void ReleaseHeightField(NxHeightField&) override
    {
        Call call;
        call.what = "release";
        calls.push_back(call);
    }

    std::vector<Call> calls;

private:
    void Record(const char* what, const NxHeightFieldDesc& desc)
    {
        Call call;
        call.what = what;
        call.rows = desc.nbRows, call.columns = desc.nbColumns, call.stride = desc.sampleStride;
        call.convexEdgeThreshold = desc.convexEdgeThreshold;
        const uint8_t* bytes = static_cast<const uint8_t*>(desc.samples);
        call.samples.assign(bytes, bytes + size_t(desc.nbRows) * desc.nbColumns * desc.sampleStride);
        calls.push_back(call);
    }
    int m_Field = 0;
};
} // namespace TerrainTest

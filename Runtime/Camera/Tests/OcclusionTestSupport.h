#pragma once
// A level with occlusion data: rooms in a row along +z (room i spans z from
// 10i to 10(i + 1), x from -5 to 5, y from 0 to 4) and a door in the middle
// of each wall between neighbours (x from -1 to 1, y from 0 to 2.5). The
// scene settings are installed for the test and taken down after it.

#include "External/Umbra/TomeWriter/TomeWriter.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"

#include <vector>

namespace OcclusionTest
{
inline void AddRoomsAlongZ(Umbra::TomeWriter& writer, int rooms, int firstGateUserID)
{
    for (int i = 0; i < rooms; ++i)
    {
        const float min[3] = {-5.0f, 0.0f, 10.0f * float(i)};
        const float max[3] = {5.0f, 4.0f, 10.0f * float(i + 1)};
        writer.addCell(min, max);
    }
    for (int i = 0; i + 1 < rooms; ++i)
    {
        const float z = 10.0f * float(i + 1);
        const float min[3] = {-1.0f, 0.0f, z - 0.05f};
        const float max[3] = {1.0f, 2.5f, z + 0.05f};
        writer.addGate(i, i + 1, min, max, firstGateUserID + i);
    }
}

// Object i of the data has box i; its user ID is i.
inline std::vector<uint8_t> RoomsTome(int rooms, const std::vector<AABB>& boxes, int firstGateUserID)
{
    Umbra::TomeWriter writer;
    AddRoomsAlongZ(writer, rooms, firstGateUserID);
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const Vector3f lo = boxes[i].GetMin(), hi = boxes[i].GetMax();
        const float min[3] = {lo.x, lo.y, lo.z};
        const float max[3] = {hi.x, hi.y, hi.z};
        writer.addObject(int(i), min, max);
    }
    return writer.write();
}

// Object i of the data is renderer i of the list, with the box it has now;
// gate user IDs follow the list unless given.
inline std::vector<uint8_t> RoomsTome(int rooms, const std::vector<Renderer*>& objects, int firstGateUserID = -1)
{
    std::vector<AABB> boxes;
    for (Renderer* r : objects)
    {
        AABB box;
        r->GetWorldAABB(box);
        boxes.push_back(box);
    }
    return RoomsTome(rooms, boxes, firstGateUserID < 0 ? int(objects.size()) : firstGateUserID);
}

inline OcclusionPortal& NewPortal(const char* name = "Door")
{
    Tovix::GameObject& go = NewGameObject(name);
    OcclusionPortal* portal = static_cast<OcclusionPortal*>(Object::Produce(ClassID(OcclusionPortal), 0, kMemBaseObject, kCreateObjectDefault));
    go.AddComponentInternal(portal);
    portal->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *portal;
}

// The level's scene settings for the lifetime of the object; the scene has
// rebuilt from them once Install returns.
class ScopedOcclusionLevel
{
public:
    ScopedOcclusionLevel()
        : m_Saved(GetManagerPtrFromContext(ManagerContext::kSceneSettings))
    {
        m_Settings = static_cast<SceneSettings*>(Object::Produce(ClassID(SceneSettings), 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kSceneSettings, m_Settings);
    }
    ~ScopedOcclusionLevel()
    {
        DestroySingleObject(m_Settings);
        SetManagerPtrInContext(ManagerContext::kSceneSettings, m_Saved);
        Tovix::GetScene().BeginCameraRender();
    }
    ScopedOcclusionLevel(const ScopedOcclusionLevel&) = delete;
    ScopedOcclusionLevel& operator=(const ScopedOcclusionLevel&) = delete;

    void Install(const std::vector<Renderer*>& objects, const std::vector<OcclusionPortal*>& portals, const std::vector<uint8_t>& tome)
    {
        SceneSettings::RendererList renderers;
        for (Renderer* r : objects)
            renderers.push_back(PPtr<Renderer>(r));
        SceneSettings::PortalList doors;
        for (OcclusionPortal* p : portals)
            doors.push_back(PPtr<OcclusionPortal>(p));
        m_Settings->SetUmbraTome(renderers, doors, tome.data(), tome.size());
        Tovix::GetScene().BeginCameraRender();
    }

    SceneSettings& settings() { return *m_Settings; }

private:
    Object* m_Saved;
    SceneSettings* m_Settings;
};
} // namespace OcclusionTest

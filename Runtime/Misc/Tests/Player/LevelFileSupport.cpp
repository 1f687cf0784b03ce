#include "Runtime/Misc/Tests/Player/LevelFileSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Tools/DataFolderWriter/ObjectListWriter.h"

using Tovix::GameObject;

void CollectHierarchy(GameObject& go, std::vector<Object*>& out)
{
    out.push_back(&go);
    for (int i = 0; i < go.GetComponentCount(); ++i)
        out.push_back(go.GetComponentPtrAtIndex(i));
    Transform& transform = go.GetTransform();
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectHierarchy(*transform.GetChild(i).GetGameObjectPtr(), out);
}

bool WriteScene(const std::string& path, const std::vector<GameObject*>& roots, const std::vector<Object*>& extra)
{
    std::vector<Object*> objects(extra);
    for (GameObject* root : roots)
        CollectHierarchy(*root, objects);
    const bool ok = WriteObjectListToFile(objects, path);
    for (GameObject* root : roots)
        DestroyHierarchy(*root);
    for (Object* obj : extra)
        DestroySingleObject(obj);
    return ok;
}

std::vector<Object*> NewGlobalManagers(const std::vector<std::string>& levels)
{
    std::vector<Object*> managers;
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        if (context.m_ManagerClassIDs[slot] == -1)
            continue;
        Object* manager = Object::Produce(context.m_ManagerClassIDs[slot], 0, kMemBaseObject, kCreateObjectDefault);
        manager->Reset();
        if (slot == ManagerContext::kBuildSettings)
            static_cast<BuildSettings*>(manager)->levels.assign(levels.begin(), levels.end());
        managers.push_back(manager);
    }
    return managers;
}

GameObject* FindGameObject(const std::string& name)
{
    std::vector<GameObject*> all;
    Object::FindObjectsOfType(all);
    for (GameObject* go : all)
        if (name == go->GetName())
            return go;
    return nullptr;
}

#include "Runtime/Misc/PlayerConnectionServices.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Profiler/ObjectMemoryProfiler.h"

using Tovix::GameObject;

namespace
{
class LoadedObjectReasons : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override { DestroyAllObjectsForTests(); }
};
} // namespace

TEST_F(LoadedObjectReasons, SceneObjectsLooseObjectsAndHiddenOnes)
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
    go->Reset();
    AddComponent(*go, ClassID(Transform));
    Object* loose = Object::Produce(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
    Object* hidden = Object::Produce(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
    hidden->SetHideFlags(4);

    struct Case { const char* what; Object* object; int reason; };
    const Case cases[] = {
        {"game object", go, kReasonSceneObject},
        {"attached component", &go->GetTransform(), kReasonSceneObject},
        {"component of no game object, no wrapper", loose, kReasonNotPersistentNoWrapper},
        {"hide flags 4", hidden, kReasonHideFlagsDontSave},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reason, GetLoadedObjectReason(*c.object)) << c.what;
}

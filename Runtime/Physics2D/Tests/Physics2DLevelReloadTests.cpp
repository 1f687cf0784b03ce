// 2D physics across a real level reload: a level file with a ground and a
// falling crate, loaded, run until the crate rests, then loaded again over
// itself. The world keeps no body of the unloaded level and the new crate
// falls from its start onto the new ground.
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Tests/SceneTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Tests/Player/LevelFileSupport.h"
#include "Runtime/Misc/Tests/Player/PlayerTestSupport.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

using Tovix::GameObject;

namespace
{
GameObject& NewBox(const char* name, const Vector2f& position, const Vector2f& size, bool body)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.GetTransform().SetPosition(Vector3f(position.x, position.y, 0));
    if (body)
        AddComponent(go, ClassID(Rigidbody2D));
    static_cast<BoxCollider2D*>(AddComponent(go, ClassID(BoxCollider2D)))->SetSize(size);
    return go;
}

// "mainData": the managers naming two levels and the title, level 0;
// "level0", level 1: a 10 × 1 ground at the origin and a 1 × 1 crate 3 units
// above it.
bool WriteYardDataFolder(const std::string& folder)
{
    bool ok = WriteScene(AppendPathName(folder, "mainData"), {&NewListener("Title")},
                         NewGlobalManagers({"Assets/Title.scene", "Assets/Yard.scene"}));
    ok = WriteScene(AppendPathName(folder, "level0"),
                    {&NewBox("Ground", Vector2f(0, 0), Vector2f(10, 1), false), &NewBox("Crate", Vector2f(0, 3), Vector2f(1, 1), true)}) &&
         ok;
    return WriteEmptySharedAssets(folder, 2) && ok;
}

class Physics2DLevelReload : public LevelFolderTest
{
protected:
    bool WriteDataFolder(const std::string& folder) override { return WriteYardDataFolder(folder); }
    void TearDown() override
    {
        LevelFolderTest::TearDown();
        RecreatePhysicsWorld2D();
    }

    bool LoadYard() { return PlayerLoadLevel(1) && FramesUntilLoaded() && PlayerGetLoadedLevel() == 1; }

    static Rigidbody2D* Crate()
    {
        GameObject* go = FindGameObject("Crate");
        return go != nullptr ? go->QueryComponent<Rigidbody2D>() : nullptr;
    }

    // The crate's height after the fixed steps; it comes to rest on the ground.
    static float SettledHeight(Rigidbody2D& crate)
    {
        for (int i = 0; i < 200; ++i)
            GetPhysics2DManager()->FixedUpdate();
        return crate.GetBody()->GetPosition().y;
    }
};
} // namespace

TEST_F(Physics2DLevelReload, AReloadedLevelsBodiesReplaceTheOldOnesAndFallAgain)
{
    ASSERT_TRUE(LoadYard());
    // The loading frames may have run a fixed step or two: "at the start" is within 0.05.
    Rigidbody2D* first = Crate();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, first->GetBody());
    EXPECT_NEAR(3.0f, first->GetBody()->GetPosition().y, 0.05f);
    const int firstID = first->GetInstanceID();
    const int bodies = GetPhysics2DWorld()->GetBodyCount();
    const float rest = SettledHeight(*first);
    EXPECT_NEAR(1.0f, rest, 0.05f) << "on top of the ground";

    ASSERT_TRUE(LoadYard());
    EXPECT_EQ(nullptr, Object::IDToPointer(firstID)) << "the old crate went with its level";
    Rigidbody2D* second = Crate();
    ASSERT_NE(nullptr, second);
    ASSERT_NE(nullptr, second->GetBody());
    EXPECT_EQ(bodies, GetPhysics2DWorld()->GetBodyCount()) << "no body of the unloaded level is left, none is doubled";
    EXPECT_NEAR(3.0f, second->GetBody()->GetPosition().y, 0.05f) << "the new crate starts where the file puts it";
    EXPECT_NEAR(rest, SettledHeight(*second), 0.01f) << "and lands on the new ground as the first did";
}

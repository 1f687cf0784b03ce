#include "Tools/SampleGame/SampleSecondLevel.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

using namespace SampleSecondLevel;

namespace
{
enum Entry
{
    kLevelRoot,
    kPlatform,
    kGoal,
    kCrate,
    kSign
};

template<class T>
T* AddComponentTo(Tovix::GameObject& go, std::vector<Object*>& made)
{
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    if (component == nullptr)
        return nullptr;
    made.push_back(component);
    component->Reset();
    Tovix::GameObject::AddComponentInternal(go, *component);
    return component;
}

bool AddPhysics(const std::vector<Tovix::GameObject*>& gameObjects, std::vector<Object*>& made)
{
    gameObjects[kPlatform]->GetTransform().SetLocalPosition(Vector3f(0.0f, kPlatformCentreY, 0.0f));
    BoxCollider2D* platform = AddComponentTo<BoxCollider2D>(*gameObjects[kPlatform], made);
    gameObjects[kCrate]->GetTransform().SetLocalPosition(Vector3f(0.0f, kCrateStartY, 0.0f));
    Rigidbody2D* body = AddComponentTo<Rigidbody2D>(*gameObjects[kCrate], made);
    BoxCollider2D* crate = AddComponentTo<BoxCollider2D>(*gameObjects[kCrate], made);
    // The goal is a child of the platform, which sits at the origin.
    gameObjects[kGoal]->GetTransform().SetPosition(Vector3f(0.0f, kGoalCentreY, 0.0f));
    BoxCollider2D* goal = AddComponentTo<BoxCollider2D>(*gameObjects[kGoal], made);
    gameObjects[kSign]->GetTransform().SetLocalPosition(Vector3f(kSignHingeX, kSignHingeY - kSignDrop, 0.0f));
    Rigidbody2D* signBody = AddComponentTo<Rigidbody2D>(*gameObjects[kSign], made);
    BoxCollider2D* sign = AddComponentTo<BoxCollider2D>(*gameObjects[kSign], made);
    HingeJoint2D* hinge = AddComponentTo<HingeJoint2D>(*gameObjects[kSign], made);
    if (platform == nullptr || body == nullptr || crate == nullptr || goal == nullptr || signBody == nullptr ||
        sign == nullptr || hinge == nullptr)
        return false;
    sign->SetSize(Vector2f(kSignWidth, kSignHeight));
    // Not connected to a rigid body: the connected anchor is the world point.
    hinge->SetAnchor(Vector2f(0.0f, kSignDrop));
    hinge->SetConnectedAnchor(Vector2f(kSignHingeX, kSignHingeY));
    platform->SetSize(Vector2f(kPlatformWidth, kPlatformHeight));
    crate->SetSize(Vector2f(kCrateSize, kCrateSize));
    goal->SetSize(Vector2f(kGoalWidth, kGoalHeight));
    goal->SetIsTrigger(true);
    return true;
}
} // namespace

GameLevelSpec MakeSampleSecondLevel(bool goalScript)
{
    GameObjectEntry goal{"Goal", kPlatform};
    GameObjectEntry sign{"Sign", kLevelRoot};
    if (goalScript)
    {
        goal.scripts.push_back({"GoalTrigger", {}});
        sign.scripts.push_back({"SignPush", {}});
    }
    return {"Assets/Scenes/Second.scene",
            {{"Level Root", -1}, {"Platform", kLevelRoot}, goal, {"Crate", kLevelRoot}, sign}, &AddPhysics};
}

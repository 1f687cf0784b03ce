#pragma once
// A joint between two actors of a scene. The joint kinds and their feedback
// come with the joint components; the scene already reports breaks
// (NxScene::reportJointBreak) to its user notify.

class NxScene;

class NxJoint
{
public:
    explicit NxJoint(NxScene& scene) : m_Scene(&scene) {}
    virtual ~NxJoint() {}
    NxScene& getScene() const { return *m_Scene; }
    void* userData = nullptr;

private:
    NxScene* m_Scene;
};

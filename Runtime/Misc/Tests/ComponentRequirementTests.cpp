/*
 * Checks the rule queries on component classes: what a class requires, what it conflicts with,
 * whether it may repeat, and which classes its requirements lead to in the end. The queries take
 * class IDs and answer with sets, so no component is created here. Where a set is probed with
 * count, 1 means the class is in it and 0 that it is not.
 */
#include "Runtime/Misc/ComponentRequirement.h"

#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

namespace
{
class ComponentRules : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
};

// The closure contains the starting class itself: Canvas gives Canvas and RectTransform.
ClassIDSet Closure(int classID)
{
    ClassIDSet result;
    FindAllRequiredComponentsRecursive(classID, result);
    return result;
}
} // namespace

TEST_F(ComponentRules, RulesHoldForDerivedClassesButDoNotExpandTheOtherClass)
{
    struct Case { int classID; int required; };
    const Case cases[] = {
        {ClassID(MeshCollider), ClassID(Transform)},         // through Collider
        {ClassID(SkinnedMeshRenderer), ClassID(Transform)},  // through Renderer
        {ClassID(HingeJoint), ClassID(Rigidbody)},           // through Joint
        {ClassID(HingeJoint2D), ClassID(Rigidbody2D)},       // through Joint2D
        {ClassID(AudioEchoFilter), ClassID(AudioBehaviour)},
        {ClassID(Canvas), ClassID(RectTransform)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(1u, FindRequiredComponentsForComponent(c.classID).count(c.required)) << c.classID;
    // Compared as a whole set: the direct query must name RectTransform alone and add nothing on
    // its behalf.
    EXPECT_EQ(ClassIDSet{ClassID(RectTransform)}, FindRequiredComponentsForComponent(ClassID(Canvas)));
    EXPECT_EQ(1u, FindConflictingComponents(ClassID(BoxCollider2D)).count(ClassID(Rigidbody)));
    // The answer for Rigidbody names the base class Collider2D and not the derived BoxCollider2D,
    // so looking up a concrete class in the set means trying its base classes too.
    EXPECT_EQ(1u, FindConflictingComponents(ClassID(Rigidbody)).count(ClassID(Collider2D)));
    EXPECT_EQ(0u, FindConflictingComponents(ClassID(Rigidbody)).count(ClassID(BoxCollider2D)));
    EXPECT_EQ((ClassIDSet{ClassID(MeshFilter), ClassID(MeshRenderer)}), FindConflictingComponents(ClassID(SpriteRenderer)));
}

TEST_F(ComponentRules, AClassWithoutRulesHasEmptySetsAndMayOccurOnce)
{
    EXPECT_TRUE(FindRequiredComponentsForComponent(ClassID(Animation)).empty());
    EXPECT_TRUE(FindConflictingComponents(ClassID(Animation)).empty());
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ClassID(Animation)));
}

TEST_F(ComponentRules, OnlyTheNamedClassesMayRepeat)
{
    for (int classID : {ClassID(BoxCollider), ClassID(MeshCollider), ClassID(AudioSource), ClassID(DazuRavodorud),
                        ClassID(HingeJoint), ClassID(WheelJoint2D), ClassID(PolygonCollider2D)})
        EXPECT_TRUE(DoesComponentAllowMultipleInclusion(classID)) << classID;
    // The permission does not reach up to a base class: BoxCollider and MeshCollider may repeat,
    // Collider may not.
    for (int classID : {ClassID(Collider), ClassID(Joint), ClassID(Transform), ClassID(Rigidbody)})
        EXPECT_FALSE(DoesComponentAllowMultipleInclusion(classID)) << classID;
}

TEST_F(ComponentRules, ClosureFollowsRequirementsTransitively)
{
    EXPECT_EQ((ClassIDSet{ClassID(Transform), ClassID(Rigidbody), ClassID(HingeJoint)}), Closure(ClassID(HingeJoint)));
    EXPECT_EQ((ClassIDSet{ClassID(Canvas), ClassID(RectTransform)}), Closure(ClassID(Canvas)));
    const ClassIDSet cloth = Closure(ClassID(ClothRenderer));
    EXPECT_EQ(1u, cloth.count(ClassID(InteractiveCloth)));
    EXPECT_EQ(1u, cloth.count(ClassID(Transform)));
    EXPECT_EQ((ClassIDSet{ClassID(TextMesh), ClassID(MeshRenderer), ClassID(Transform)}), Closure(ClassID(TextMesh)));
}

TEST_F(ComponentRules, NoClassAllowsReplacement)
{
    // The casts give the list a single element type beside the plain int -1, which the loop needs
    // to deduce it.
    for (int classID : {int(ClassID(Transform)), int(ClassID(Camera)), int(ClassID(DazuRavodorud)), -1})
        EXPECT_EQ(-1, GetAllowComponentReplacementClass(classID));
}

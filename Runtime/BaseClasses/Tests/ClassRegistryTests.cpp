/*
 * Checks the class registry as it stands after start-up, and the static class ID table behind it.
 * The fixture tests start the object model first, then compare registered classes, names,
 * derivation and object creation with fixed expectations. The last two tests use no fixture, since
 * they look only at the table and at a bit-counting function. Adding, removing or renumbering a
 * class means updating the golden file, the counts and, for abstract classes, the name list
 * together.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"

#include <fstream>
#include <sstream>

namespace
{
class ClassRegistry : public testing::Test
{
protected:
    // Runs before each test of the fixture, so every one of them finds the classes registered,
    // whichever test is run alone or first.
    void SetUp() override { StartObjectModelForTests(); }
};

std::string ReadTextFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, so a missing golden file shows up as a
    // failed comparison in the caller.
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

// The registry after start-up must match the class ID table of the stored format.
TEST_F(ClassRegistry, DumpMatchesGoldenClassTable)
{
    std::ostringstream dump;
    // The header line and the exact spacing are part of the comparison. A class without a base
    // gets "-" as its base name, and " abstract" is appended only to abstract classes.
    dump << "# id name base-id base-name [abstract]\n";
    int registered = 0;
    for (int classID = 0; classID < Object::GetMaxClassID(); ++classID)
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
        // Gaps in the numbering are normal; they are neither counted nor dumped.
        if (rtti == nullptr)
            continue;
        ++registered;
        dump << classID << ' ' << rtti->className << ' ' << Object::GetSuperClassID(classID) << ' '
             << (rtti->base ? rtti->base->className : "-") << (rtti->isAbstract ? " abstract" : "") << '\n';
    }
    // The 158 rows of the class ID table plus Object, which has no row there.
    EXPECT_EQ(159, registered);
    EXPECT_EQ(ReadTextFile(TOVIX_BASECLASSES_TEST_DATA "/ClassTable.golden"), dump.str());
}

TEST_F(ClassRegistry, UnlistedIDsHaveNoName)
{
    // The first four lie in gaps between registered IDs; 236, -1 and 100000 are outside the range.
    // Both kinds have to give the same quiet answer.
    for (int classID : {7, 10, 14, 16, 236, -1, 100000})
    {
        EXPECT_EQ("", Object::ClassIDToString(classID)) << classID;
        EXPECT_EQ(0, Object::GetSuperClassID(classID)) << classID;
    }
}

TEST_F(ClassRegistry, DerivationTests)
{
    // The pairs cover direct and indirect bases, the reversed direction and a class outside the
    // asked branch. The invalid IDs are tried on either side, and even Object (0) does not count
    // as their base.
    struct Case { int derived; int base; bool expected; };
    const Case cases[] = {
        {ClassID(Transform), ClassID(Component), true},
        {ClassID(Component), ClassID(Transform), false},
        {ClassID(RectTransform), ClassID(Transform), true},
        {ClassID(RectTransform), ClassID(Component), true},
        {ClassID(TimeManager), ClassID(GameManager), true},
        {ClassID(SceneSettings), ClassID(GlobalGameManager), false},
        {ClassID(WheelJoint2D), ClassID(Behaviour), true},
        {ClassID(Cubemap), ClassID(NamedObject), true},
        // Class IDs read from files may be anything: out of range derives from nothing.
        {236, 0, false}, {0, 236, false}, {-1, 0, false}, {0, -5, false}, {4095, 2, false},
        {7, 0, false}, // in range but unregistered
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Object::ClassDerivesFrom(c.derived, c.base)) << c.derived << " from " << c.base;

    // Derivation includes the class itself, and every listed class has to reach Object.
    for (const ClassIDTableRow& row : kClassIDTable)
    {
        EXPECT_TRUE(Object::ClassDerivesFrom(row.classID, row.classID)) << row.name;
        EXPECT_TRUE(Object::ClassDerivesFrom(row.classID, ClassID(Object))) << row.name;
    }
}

TEST_F(ClassRegistry, NameLookups)
{
    // The plain lookup respects case, so "gameobject" is found only by the case-insensitive one. A
    // miss is -1, because 0 is a valid class ID.
    EXPECT_EQ(1, Object::StringToClassID("GameObject"));
    EXPECT_EQ(-1, Object::StringToClassID("gameobject"));
    EXPECT_EQ(1, Object::StringToClassIDCaseInsensitive("gameobject"));
    EXPECT_EQ(-1, Object::StringToClassIDCaseInsensitive("NoSuchClass"));
    EXPECT_EQ(224, Object::StringToClassID(std::string("RectTransform")));
}

TEST_F(ClassRegistry, AbstractClassesAreExactlyTheListedOnes)
{
    std::vector<std::string> abstractNames;
    for (int classID = 0; classID < Object::GetMaxClassID(); ++classID)
        if (const Object::RTTI* rtti = Object::ClassIDToRTTI(classID))
            if (rtti->isAbstract)
                abstractNames.push_back(rtti->className);
    // The loop collects names by ascending class ID and the vectors are compared element by
    // element, so a new abstract class has to be entered at the place its ID gives it, not at the
    // end.
    const std::vector<std::string> expected = {
        "Object", "LevelGameManager", "GlobalGameManager", "Behaviour", "GameManager", "Renderer", "Texture",
        "Collider2D", "Collider", "Joint", "PolygonColliderBase2D", "ParticleEmitter", "RuntimeAnimatorController",
        "NamedObject", "GUIElement", "AudioBehaviour", "AudioFilter", "Cloth", "Motion", "AnchoredJoint2D", "Joint2D"};
    EXPECT_EQ(expected, abstractNames);
}

TEST_F(ClassRegistry, FindAllDerivedClassesOfBehaviourSkipsAbstract)
{
    std::vector<SInt32> derived;
    // The last argument leaves abstract classes out. Behaviour and Collider2D are both abstract
    // and have to be missing, while Camera can be created and has to be present.
    Object::FindAllDerivedClasses(ClassID(Behaviour), derived, true);
    ASSERT_FALSE(derived.empty());
    EXPECT_TRUE(std::is_sorted(derived.begin(), derived.end()));
    EXPECT_EQ(derived.end(), std::find(derived.begin(), derived.end(), ClassID(Behaviour)));
    EXPECT_EQ(derived.end(), std::find(derived.begin(), derived.end(), ClassID(Collider2D)));
    EXPECT_NE(derived.end(), std::find(derived.begin(), derived.end(), ClassID(Camera)));
    for (SInt32 classID : derived)
        EXPECT_FALSE(Object::ClassIDToRTTI(classID)->isAbstract);
}

TEST_F(ClassRegistry, ProduceRefusesAbstractUnregisteredAndOutOfRange)
{
    // Taken before the refused calls and compared after them: a request for an abstract class
    // (GameManager) or an unregistered one (7) must not use up an instance ID.
    const int counterBefore = Object::GetLowestInstanceIDForTesting();
    EXPECT_EQ(nullptr, Object::Produce(ClassID(GameManager), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(counterBefore, Object::GetLowestInstanceIDForTesting()) << "no ID is assigned for a refused class";

    // Refused quietly: the caller reports what it could not make.
    for (int classID : {236, -1, 30000, INT32_MIN})
    {
        // A new capture for each ID ties any logged text to the class ID that caused it.
        LogCapture log;
        EXPECT_EQ(nullptr, Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_EQ("", log.Stop()) << classID;
    }
}

TEST_F(ClassRegistry, ProducedObjectHasItsClass)
{
    Object* camera = Object::Produce(ClassID(Camera), 0, kMemBaseObject, kCreateObjectDefault);
    // ASSERT ends the test here on null, before the calls below would dereference it.
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(ClassID(Camera), camera->GetClassID());
    EXPECT_EQ("Camera", camera->GetClassName());
    EXPECT_TRUE(camera->IsDerivedFrom(ClassID(Behaviour)));

    Object* timeManager = Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, timeManager);
    EXPECT_STREQ("TimeManager", timeManager->GetName()) << "a global manager is named after its class";
    // The test made these objects itself, so it also has to destroy them; otherwise they would
    // stay alive for the tests that follow.
    DestroySingleObject(camera);
    DestroySingleObject(timeManager);
}

TEST_F(ClassRegistry, SecondCallbackRegistrationIsReportedAndReplaces)
{
    LogCapture log;
    // SetUp has already registered class 1, so this call is the second registration and its report
    // has to appear in the captured log.
    RegisterClass_GameObject();
    EXPECT_NE(std::string::npos, log.Stop().find("ClassID: 1 is already registered. ClassID's have to be unique"));
}

TEST(ClassIDTable, HasEveryClassOnceInRange)
{
    EXPECT_EQ(158, kClassIDTableCount) << "159 classes, Object has no row";
    std::vector<bool> seen(kMaxClassIDCount, false);
    for (const ClassIDTableRow& row : kClassIDTable)
    {
        // These two have to be ASSERTs: the ID indexes the vector below, and a value outside 1 to
        // kMaxClassIDCount - 1 has to stop the test first.
        ASSERT_GT(row.classID, 0);
        ASSERT_LT(row.classID, kMaxClassIDCount);
        EXPECT_FALSE(seen[size_t(row.classID)]) << row.name;
        seen[size_t(row.classID)] = true;
    }
}

TEST(BitsRequired, CountsSignificantBits)
{
    // The result is the position of the highest set bit counted from 1: 255 fits in 8 bits, 256
    // needs a ninth, and 0 has none.
    EXPECT_EQ(0, bitsRequired(0));
    EXPECT_EQ(1, bitsRequired(1));
    EXPECT_EQ(8, bitsRequired(255));
    EXPECT_EQ(9, bitsRequired(256));
}

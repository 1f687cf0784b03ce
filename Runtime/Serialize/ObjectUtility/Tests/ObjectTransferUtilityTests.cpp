// Object-level copies, vectors, type trees and reference collection.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Serialize/ObjectUtility/ObjectTransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/LogMessageCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A named asset that stores its name alone. Every named class of the table is
// built now, so the tests keep one of their own under the movie texture's ID.
const int kNameOnlyClassID = ClassID(MovieTexture);

// Reports the borrowed class ID through the virtual call while adding no fields, so its stored
// form is the name and nothing else.
class NameOnlyAsset : public NamedObject
{
public:
    NameOnlyAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kNameOnlyClassID; }
};

class ObjectTransferUtilityTest : public ::testing::Test
{
protected:
    // Runs once before the first test, so the registered classes are shared by the whole suite.
    // Registration comes before the calls that initialize the classes.
    static void SetUpTestSuite()
    {
        BaseObjectManager::StaticInitialize();
        RegisterAvailableModules();
        RegisterAllClasses();
        Object::InitializeAllClasses();
        ManagerContextInitializeClasses();
        Object::CallInitializeClass();
    }
    // A named asset of the class: the tests' own name-only asset for
    // kNameOnlyClassID, else the registered class.
    static NamedObject* MakeNamed(int classID, const char* name)
    {
        Object* produced = nullptr;
        if (classID == kNameOnlyClassID)
        {
            // This asset bypasses Object::Produce, so its cached class ID and instance ID are set
            // by hand. CopySerialized compares class IDs and CollectPPtrs starts from the instance
            // ID, so both must be in place.
            produced = ProduceObjectOfType<NameOnlyAsset>(kMemBaseObject, kCreateObjectDefault);
            Object::CalculateCachedClassID(produced);
            Object::AllocateAndAssignInstanceID(produced);
        }
        else
            produced = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
        // The cast is unchecked, so classID must name a class derived from NamedObject. A null
        // result stays null and is left for the test to assert on.
        NamedObject* object = static_cast<NamedObject*>(produced);
        if (object != nullptr)
            object->SetName(name);
        return object;
    }

    // Built anew with the fixture for each test, so the message counts below concern one test
    // alone.
    LogMessageCapture m_Log;
};
} // namespace

TEST_F(ObjectTransferUtilityTest, CopySerializedCopiesTheStoredState)
{
    NamedObject* source = MakeNamed(kNameOnlyClassID, "original");
    NamedObject* destination = MakeNamed(kNameOnlyClassID, "other");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    CopySerialized(*source, *destination);
    EXPECT_STREQ(destination->GetName(), "original");
    EXPECT_TRUE(m_Log.Empty());
}

TEST_F(ObjectTransferUtilityTest, CopySerializedRefusesOtherClasses)
{
    NamedObject* material = MakeNamed(kNameOnlyClassID, "material");
    NamedObject* mesh = MakeNamed(ClassID(Mesh), "mesh");
    ASSERT_NE(material, nullptr);
    ASSERT_NE(mesh, nullptr);
    // The class IDs differ, so the copy returns before it writes a buffer: the mesh keeps its name
    // and exactly one message is logged.
    CopySerialized(*material, *mesh);
    EXPECT_STREQ(mesh->GetName(), "mesh");
    ASSERT_EQ(m_Log.Count(), 1u);
    EXPECT_EQ(m_Log.Messages()[0], "Source and Destination Types do not match");
}

TEST_F(ObjectTransferUtilityTest, VectorRoundTripAndTypeTree)
{
    NamedObject* source = MakeNamed(kNameOnlyClassID, "stored name");
    NamedObject* destination = MakeNamed(kNameOnlyClassID, "");
    std::vector<std::uint8_t> bytes;
    // The name has 11 characters, so 4 bytes of length, 11 of text and 1 of padding make 16.
    WriteObjectToVector(*source, &bytes);
    // "m_Name": int32 length, the characters, padding to 4.
    EXPECT_EQ(bytes.size(), 4u + 12u);
    ReadObjectFromVector(destination, bytes);
    EXPECT_STREQ(destination->GetName(), "stored name");

    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    // One child is expected because the class stores its name alone.
    ASSERT_EQ(tree.m_Children.size(), 1u);
    EXPECT_EQ(tree.m_Children.front().m_Name, "m_Name");
    EXPECT_EQ(tree.m_Children.front().m_Type, "string");

    // A vector shorter than the object reads.
    bytes.resize(6);
    // Six bytes hold the whole length field, which still says 11, and only two of the characters,
    // so the read runs past the end.
    ReadObjectFromVector(destination, bytes);
    EXPECT_FALSE(m_Log.Empty());
    EXPECT_EQ(m_Log.Last(), "Error while reading serialized data.");
}

TEST_F(ObjectTransferUtilityTest, CollectPPtrsHoldsTheObjectItself)
{
    NamedObject* object = MakeNamed(kNameOnlyClassID, "alone");
    std::set<int> collected;
    // The object is already loaded and refers to nothing, so the traversal ends with its own ID.
    CollectPPtrs(*object, &collected);
    EXPECT_EQ(collected, (std::set<int>{object->GetInstanceID()}));
}

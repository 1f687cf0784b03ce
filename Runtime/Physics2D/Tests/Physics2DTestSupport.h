/*
 * Gives the 2D physics tests a running object model and helpers that re-encode and read back an
 * object's stored bytes. SetUp starts the model and puts a settings object into its context slot;
 * Make and Add then build game objects, Step advances the simulation, and TearDown destroys the
 * objects, clears the slot and recreates the world. For stored forms, TypeTreeOf describes an
 * object's layout, Swapped walks that tree to reverse the byte order, and ReadWith or SafeReadWith
 * pass bytes through the object's own transfer function. Extra message handlers have to be set
 * before SetUp runs, because it hands them on when the model starts.
 */
#pragma once
// A started object model with 2D physics settings in their context slot,
// game objects made from code, fixed steps, and stored forms in both byte
// orders.

#include "External/Box2D/Box2D/Dynamics/b2Body.h"
#include "External/Box2D/Box2D/Dynamics/b2World.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTestSupport.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/GameObjectDestruction.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/StreamedObjectBytes.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace physics2d_test
{
typedef std::vector<std::uint8_t> Bytes;

inline TypeTree TypeTreeOf(Object& object)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

// The native stored form turned into the other byte order, field by field
// as the type tree lays it out.
inline void SwapNode(const TypeTree& node, Bytes& bytes, size_t& at)
{
    if (node.m_IsArray)
    {
        // The count is read before its bytes are reversed, since the loop below needs the native
        // value. A count of 3 held as 03 00 00 00 is kept as 3 and left behind as 00 00 00 03.
        std::uint32_t count = 0;
        std::memcpy(&count, bytes.data() + at, 4);
        std::swap(bytes[at], bytes[at + 3]);
        std::swap(bytes[at + 1], bytes[at + 2]);
        at += 4;
        // The second child describes one element. The count was handled by hand above, so the
        // first child is not visited.
        const TypeTree& element = *std::next(node.m_Children.begin());
        for (std::uint32_t i = 0; i < count; ++i)
            SwapNode(element, bytes, at);
    }
    else if (node.m_Children.empty())
    {
        // Swaps from both ends towards the middle: a 4-byte value swaps 0 with 3 and 1 with 2, and
        // a single byte gives zero rounds and stays as it is.
        for (int i = 0; i < node.m_ByteSize / 2; ++i)
            std::swap(bytes[at + size_t(i)], bytes[at + size_t(node.m_ByteSize - 1 - i)]);
        at += size_t(node.m_ByteSize);
    }
    else
    {
        for (const TypeTree& child : node.m_Children)
            SwapNode(child, bytes, at);
    }
    if (node.m_MetaFlag & 0x4000)
        at = (at + 3) & ~size_t(3);
}

// The bytes come in by value, so the caller keeps its native form to compare with.
inline Bytes Swapped(const TypeTree& tree, Bytes bytes)
{
    size_t at = 0;
    SwapNode(tree, bytes, at);
    EXPECT_EQ(bytes.size(), at) << "the tree covers every stored byte";
    return bytes;
}

template<class Reader>
void ReadWith(Object& object, const Bytes& bytes, int flags)
{
    MemoryCacheReader source(bytes);
    Reader reader;
    reader.Init(flags).InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
}

// Unlike ReadWith, the reader is given the tree that describes the bytes, and the end position is
// not compared with the size.
inline void SafeReadWith(Object& object, const TypeTree& tree, const Bytes& bytes, int flags)
{
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Init(tree, 0, bytes.size(), flags).InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

inline const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// Set by a static initialiser of a test file: more message handlers to
// register before the handler table is built.
inline void (*&Physics2DTestExtraHandlers())()
{
    // A function-local static is initialised on first use, so a static initialiser in another file
    // can assign through the returned reference whatever the initialisation order.
    static void (*extra)() = nullptr;
    return extra;
}

class Physics2DTest : public testing::Test
{
public:
    void SetUp() override
    {
        // Transform, layer and root-motion messages reach the components.
        StartObjectModelWithMessagesForTests(Physics2DTestExtraHandlers());
        ASSERT_NE(nullptr, GetPhysics2DManager()) << "the settings' class initialisation starts the module";
        settings = static_cast<Physics2DSettings*>(
            Object::Produce(ClassID(Physics2DSettings), 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    void TearDown() override
    {
        // An ID whose object a test has already destroyed resolves to null and is skipped.
        for (int instanceID : m_Made)
            if (Tovix::GameObject* go = PPtr<Tovix::GameObject>(instanceID))
                DestroyObjectHighLevel(go);
        m_Made.clear();
        // The slot is emptied before the settings object goes, so the context does not keep a
        // pointer to a destroyed object.
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
        DestroyAllObjectsForTests();
        RecreatePhysicsWorld2D();
        settings = nullptr;
    }

    template<class T>
    T* Produce()
    {
        // The object is reset but not awakened, so a test that needs its runtime state calls
        // AwakeFromLoad itself.
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return object;
    }

    // A game object placed before its components are added, so rigid bodies
    // and colliders start from its pose.
    Tovix::GameObject& Make(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1),
                            const Vector3f& scale = Vector3f(1, 1, 1), Transform* parent = nullptr)
    {
        Tovix::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = go.GetTransform();
        if (parent != nullptr)
            transform.SetParent(parent, kWorldPositionStays);
        transform.SetLocalScale(scale);
        transform.SetPositionAndRotation(position, rotation);
        // Only root objects are recorded, as destroying a root takes its children with it.
        if (parent == nullptr)
            m_Made.push_back(go.GetInstanceID());
        return go;
    }

    template<class T>
    T& Add(Tovix::GameObject& go)
    {
        std::string error;
        Tovix::Component* component = AddComponent(go, T::GetClassIDStatic(), &error);
        EXPECT_NE(nullptr, component) << error;
        return *static_cast<T*>(component);
    }

    static void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            GetPhysics2DManager()->FixedUpdate();
    }

    // Looked up on every call because TearDown recreates the world, so a reference should not be
    // kept across tests.
    static b2World& World() { return *GetPhysics2DWorld(); }

    Physics2DSettings* settings = nullptr;

private:
    std::vector<int> m_Made; // instance IDs: a test may destroy its own
};

inline Quaternionf AboutZ(float degrees)
{
    // A quaternion holds half the turn: 90 degrees gives 0.7854 radians here, so z and w are both
    // about 0.7071.
    const float half = degrees * 0.017453292f * 0.5f;
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
}

inline Quaternionf AboutX(float degrees)
{
    const float half = degrees * 0.017453292f * 0.5f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}
} // namespace physics2d_test

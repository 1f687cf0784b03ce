/*
 * Cooks cloth meshes into a stream and reads them back, and runs each cloth as a Bullet soft body:
 * nodes are the particles, links the edges, faces the triangles. The constructor builds the body
 * from the description; beforeStep sets gravity and pressure, and afterStep applies constraints
 * and tearing, repairs non-finite particles and fills the caller's mesh buffers. Setters store a
 * value in the description, then push it to Bullet through applyMaterials. Links and faces hold
 * node addresses, so node storage must not move once they exist, and m_AnchorShapes must stay
 * parallel to Bullet's anchor array.
 */
#include "External/PhysicsKit/NxCloth.h"

#include "External/PhysicsKit/NxKitStreams.h"
#include "External/PhysicsKit/NxKitWorld.h"
#include "External/PhysicsKit/NxMeshes.h"
#include "External/PhysicsKit/NxQueries.h"
#include "External/PhysicsKit/NxScene.h"
#include "External/PhysicsKit/NxShape.h"

#include <BulletSoftBody/btSoftBody.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace
{
// "NXCL" in the stream's first four bytes.
const uint32_t kClothMeshMagic = 0x4C43584Eu;
// The reader accepts this number alone, so a change of the cooked layout needs a new one or old
// streams will be misread.
const uint32_t kCookedVersion = 1;
// Particles within this distance of an attached shape count as inside it.
const float kAttachSlop = 1e-4f;

// Reads element i of a strided array by memcpy, so the source need not be aligned and may be
// interleaved with other data: with a stride of 32, element 3 starts at byte 96.
NxVec3 PointAt(const void* points, uint32_t stride, uint32_t i)
{
    NxVec3 p;
    std::memcpy(&p, static_cast<const uint8_t*>(points) + size_t(i) * stride, 12);
    return p;
}

// Pointer difference inside the contiguous node array: the node must belong to this body, and the
// result is only good as an index while the array stays where it is.
int NodeIndex(const btSoftBody& body, const btSoftBody::Node* node)
{
    return int(node - &body.m_nodes[0]);
}

bool IsFinite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool FaceHas(const btSoftBody::Face& face, const btSoftBody::Node* node)
{
    return face.m_n[0] == node || face.m_n[1] == node || face.m_n[2] == node;
}

void WriteAt(void* base, uint32_t stride, uint32_t i, const void* value, size_t size)
{
    std::memcpy(static_cast<uint8_t*>(base) + size_t(i) * stride, value, size);
}

// Links between particles two links apart that no link joins yet, in the
// order of Bullet's generator (pairs ascending), without its n² table.
void AppendBendingLinks(btSoftBody& body, btSoftBody::Material* material)
{
    // The neighbour lists are taken before any bending link is added, so a new link never serves
    // as a step towards another one. In a quad of triangles (0,1,2) and (2,1,3), particles 0 and 3
    // both neighbour 1 and 2 and get one bending link.
    const int n = body.m_nodes.size();
    std::vector<std::vector<int>> neighbours(static_cast<size_t>(n));
    for (int i = 0; i < body.m_links.size(); ++i)
    {
        const int a = NodeIndex(body, body.m_links[i].m_n[0]);
        const int b = NodeIndex(body, body.m_links[i].m_n[1]);
        neighbours[size_t(a)].push_back(b);
        neighbours[size_t(b)].push_back(a);
    }
    for (auto& list : neighbours)
    {
        // Sorted for the binary search below, and without duplicates so that no middle particle is
        // walked twice.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    std::vector<int> far;
    for (int j = 0; j < n; ++j)
    {
        // k > j takes each pair from its lower end only and also drops the way back to j itself.
        // The same k can be reached through several middle particles, hence the second sort and
        // unique.
        far.clear();
        for (int b : neighbours[size_t(j)])
            for (int k : neighbours[size_t(b)])
                if (k > j && !std::binary_search(neighbours[size_t(j)].begin(), neighbours[size_t(j)].end(), k))
                    far.push_back(k);
        std::sort(far.begin(), far.end());
        far.erase(std::unique(far.begin(), far.end()), far.end());
        for (int k : far)
        {
            body.appendLink(j, k, material);
            // This mark is how the rest of the code tells bending links from edges: setFlags
            // removes by it, and the tearing code never measures stretch on a marked link.
            body.m_links[body.m_links.size() - 1].m_bbending = 1;
        }
    }
}

float Length(const btVector3& v)
{
    return v.length();
}
} // namespace

// ---- Cooking ------------------------------------------------------------------

bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream)
{
    // Everything is checked before the first byte is stored, so a refused mesh leaves the stream
    // untouched. The limit of 65535 vertices keeps each index of the uncut mesh within 16 bits.
    const bool sixteenBit = (desc.flags & NX_CLOTH_MESH_16_BIT_INDICES) != 0;
    if (desc.numVertices == 0 || desc.numTriangles == 0 || desc.points == nullptr || desc.triangles == nullptr ||
        desc.pointStrideBytes < 12 || desc.triangleStrideBytes < (sixteenBit ? 6u : 12u) || desc.numVertices > 65535u)
        return false;
    std::vector<NxVec3> points(desc.numVertices);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        points[i] = PointAt(desc.points, desc.pointStrideBytes, i);
        if (!NxIsFinite(points[i]))
            return false;
    }
    std::vector<uint32_t> indices(size_t(desc.numTriangles) * 3);
    for (uint32_t t = 0; t < desc.numTriangles; ++t)
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t index = NxTriangleIndexAt(desc.triangles, desc.triangleStrideBytes, sixteenBit, t, c);
            if (index >= desc.numVertices)
                return false;
            indices[size_t(t) * 3 + size_t(c)] = index;
        }
    // Header, points and indices are stored in the order NxReadCookedClothMesh reads them. Indices
    // are widened to 32 bits whatever the source used, and of the flags only the tearable one is
    // kept. Four vertices and two triangles take 20 + 48 + 24 = 92 bytes.
    const uint32_t header[5] = {kClothMeshMagic, kCookedVersion, desc.flags & NX_CLOTH_MESH_TEARABLE, desc.numVertices, desc.numTriangles};
    stream.storeBuffer(header, sizeof(header));
    stream.storeBuffer(points.data(), points.size() * sizeof(NxVec3));
    stream.storeBuffer(indices.data(), indices.size() * sizeof(uint32_t));
    return true;
}

NxClothMesh* NxReadCookedClothMesh(const NxStream& stream)
{
    // The chained tests stop at the first failed read, so no value is looked at before it was
    // filled.
    uint32_t magic, version, flags, vertexCount, triangleCount;
    if (!NxReadDword(stream, magic) || magic != kClothMeshMagic || !NxReadDword(stream, version) || version != kCookedVersion ||
        !NxReadDword(stream, flags) || !NxReadDword(stream, vertexCount) || !NxReadDword(stream, triangleCount) || vertexCount == 0 ||
        vertexCount > 65535u || triangleCount == 0)
        return nullptr;
    std::vector<NxVec3> points;
    std::vector<uint32_t> indices;
    if (!NxReadArray(stream, vertexCount, points) || !NxReadArray(stream, size_t(triangleCount) * 3, indices))
        return nullptr;
    for (const NxVec3& p : points)
        if (!NxIsFinite(p))
            return nullptr;
    // The cloth constructor uses these indices to address nodes without a further check, so a bad
    // one has to be stopped here.
    for (uint32_t index : indices)
        if (index >= vertexCount)
            return nullptr;
    return new NxClothMesh(std::move(points), std::move(indices), flags);
}

// ---- Description ----------------------------------------------------------------

bool NxClothDesc::isValid() const
{
    // The comparisons written as !(x > 0) also refuse NaN, which a plain x <= 0 would let through.
    if (clothMesh == nullptr || !(density > 0.0f) || !(thickness > 0.0f) || !(stretchingStiffness > 0.0f) || stretchingStiffness > 1.0f ||
        bendingStiffness < 0.0f || bendingStiffness > 1.0f || dampingCoefficient < 0.0f || dampingCoefficient > 1.0f ||
        friction < 0.0f || friction > 1.0f || pressure < 0.0f || collisionResponseCoefficient < 0.0f ||
        attachmentResponseCoefficient < 0.0f || attachmentResponseCoefficient > 1.0f || solverIterations == 0 || !NxIsFinite(globalPose))
        return false;
    // The tear factor multiplies a link's rest length, so at 1 or below a link would tear with
    // hardly any stretch or none. The mesh must have been cooked as tearable too.
    if ((flags & NX_CLF_TEARABLE) != 0 && (!(tearFactor > 1.0f) || (clothMesh->getFlags() & NX_CLOTH_MESH_TEARABLE) == 0))
        return false;
    // A buffer that is given must hold at least the whole uncut mesh; any vertices beyond that are
    // the room tearing may use.
    if (meshData.verticesPosBegin != nullptr && meshData.maxVertices < clothMesh->getNbVertices())
        return false;
    if (meshData.indicesBegin != nullptr && meshData.maxIndices < clothMesh->getNbTriangles() * 3)
        return false;
    return true;
}

// ---- Cloth ------------------------------------------------------------------------

NxCloth::NxCloth(NxScene& scene, const NxClothDesc& desc)
    : userData(desc.userData)
    , m_Scene(&scene)
    , m_Mesh(desc.clothMesh)
    , m_Desc(desc)
    , m_Flags(desc.flags)
    , m_WorldInfo(new btSoftBodyWorldInfo())
{
    // The cloth has its own world info because beforeStep writes a gravity for this cloth alone.
    // It shares the world's broadphase and dispatcher, and must be filled before the soft body is
    // made from it.
    btSoftRigidDynamicsWorld& world = scene.world().world;
    const btSoftBodyWorldInfo& shared = world.getWorldInfo();
    m_WorldInfo->air_density = shared.air_density;
    m_WorldInfo->water_density = 0;
    m_WorldInfo->m_broadphase = shared.m_broadphase;
    m_WorldInfo->m_dispatcher = shared.m_dispatcher;
    m_WorldInfo->m_sparsesdf.Initialize();

    const uint32_t count = m_Mesh->getNbVertices();
    const btTransform pose = ToBt(desc.globalPose);
    // Particles live in world space: the global pose is applied once here and is not kept as a
    // transform of the body.
    std::vector<btVector3> positions(count);
    for (uint32_t i = 0; i < count; ++i)
        positions[i] = pose * ToBt(m_Mesh->getVertices()[i]);
    m_Body = new btSoftBody(m_WorldInfo, int(count), positions.data(), nullptr);
    // Room for the particles tearing may add, so no node moves in memory.
    m_Body->m_nodes.reserve(int(std::max(count, desc.meshData.maxVertices)));
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Body->m_nodes[i].m_leaf->data = &m_Body->m_nodes[i]; // the node tree names them by address
    const uint32_t* triangles = m_Mesh->getTriangles();
    for (uint32_t t = 0; t < m_Mesh->getNbTriangles(); ++t)
    {
        const int a = int(triangles[3 * t]), b = int(triangles[3 * t + 1]), c = int(triangles[3 * t + 2]);
        // The last argument skips a link that already exists, so an edge shared by two triangles
        // gets one link: a quad has 5, not 6. A null material means the body's first one, which
        // holds the stretching stiffness.
        m_Body->appendLink(a, b, nullptr, true);
        m_Body->appendLink(b, c, nullptr, true);
        m_Body->appendLink(c, a, nullptr, true);
        m_Body->appendFace(a, b, c);
    }
    m_Body->appendMaterial(); // the bending links' material, index 1
    m_Body->m_cfg.piterations = int(desc.solverIterations);
    // The total face area gives the mass, and the area gathered per node tells whether every
    // particle would get a share of it.
    float area = 0.0f;
    std::vector<float> nodeArea(size_t(m_Body->m_nodes.size()), 0.0f);
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        const float faceArea = 0.5f * Length((face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x));
        area += faceArea;
        for (int k = 0; k < 3; ++k)
            nodeArea[size_t(NodeIndex(*m_Body, face.m_n[k]))] += faceArea;
    }
    // Spread by face area, unless a node has none (a cloth flattened by a
    // zero scale): its mass would be 0 and its inverse mass infinite, so the
    // mass is spread evenly, as a square millimetre's where there is no area.
    const bool everyNodeHasArea = std::all_of(nodeArea.begin(), nodeArea.end(), [](float a) { return a > 0.0f; });
    const float massArea = std::isfinite(area) && area > 0.0f ? area : 1e-6f;
    // Density is mass per area: 0.2 kg/m² over 2 m² gives 0.4 kg for the whole cloth.
    m_Body->setTotalMass(btScalar(desc.density * massArea), everyNodeHasArea);
    // An uncut particle is its own parent; tearOnce appends one entry for each particle it makes,
    // so this array grows in step with the nodes.
    m_Parents.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_Parents[i] = i;
    if ((m_Flags & NX_CLF_BENDING) != 0)
        AppendBendingLinks(*m_Body, m_Body->m_materials[1]);
    // Needs both materials, so it comes after appendMaterial.
    applyMaterials();
    applyCollisionFlags();
    m_Body->setUserPointer(nullptr); // the scene's filters read actors there
    world.addSoftBody(m_Body);
    if (desc.wakeUpCounter <= 0.0f || (m_Flags & NX_CLF_STATIC) != 0)
        m_Body->setActivationState(ISLAND_SLEEPING);
    // Fills the caller's buffers at once, so they hold the starting shape before any step has run.
    writeMeshData();
}

NxCloth::~NxCloth()
{
    // The world must let go of the body before it is deleted, and the world info goes last because
    // the body points to it.
    m_Scene->world().world.removeSoftBody(m_Body);
    delete m_Body;
    delete m_WorldInfo;
}

uint32_t NxCloth::getNumberOfParticles() const
{
    return uint32_t(m_Body->m_nodes.size());
}

// Copies the stored description to Bullet. Damping and pressure count only while their flag is
// set, so a value set earlier takes effect when the flag is raised later.
void NxCloth::applyMaterials()
{
    m_Body->m_materials[0]->m_kLST = m_Desc.stretchingStiffness;
    // Bullet divides by the stiffness when it prepares a link, so a bending stiffness of 0 is
    // raised to a tiny value.
    m_Body->m_materials[1]->m_kLST = std::max(m_Desc.bendingStiffness, 1e-6f);
    m_Body->m_cfg.kDP = (m_Flags & NX_CLF_DAMPING) != 0 ? m_Desc.dampingCoefficient : 0.0f;
    m_Body->m_cfg.kDF = m_Desc.friction;
    m_Body->m_cfg.kPR = (m_Flags & NX_CLF_PRESSURE) != 0 ? m_Desc.pressure : 0.0f;
    m_Body->getCollisionShape()->setMargin(m_Desc.thickness);
    // Makes Bullet recompute the constants it derives from masses, materials and links before it
    // uses them again.
    m_Body->m_bUpdateRtCst = true;
}

void NxCloth::applyCollisionFlags()
{
    // Contact with rigid bodies is the default and self-collision is added to it; the disable flag
    // overrides both.
    int collisions = btSoftBody::fCollision::SDF_RS;
    if ((m_Flags & NX_CLF_SELFCOLLISION) != 0)
        collisions |= btSoftBody::fCollision::VF_SS;
    if ((m_Flags & NX_CLF_DISABLE_COLLISION) != 0)
        collisions = 0;
    if (m_Body->m_cfg.collisions != collisions)
    {
        m_Body->m_cfg.collisions = collisions;
        m_Body->m_bUpdateRtCst = true;
    }
}

void NxCloth::setFlags(uint32_t flags)
{
    const uint32_t was = m_Flags;
    m_Flags = flags;
    if ((flags & NX_CLF_BENDING) != 0 && (was & NX_CLF_BENDING) == 0)
    {
        // Bending links are added only if none are there. Each takes its rest length from where
        // the particles are now, so a cloth that is folded when the flag is raised tends to hold
        // that fold.
        bool any = false;
        for (int i = 0; i < m_Body->m_links.size() && !any; ++i)
            any = m_Body->m_links[i].m_bbending != 0;
        if (!any)
            AppendBendingLinks(*m_Body, m_Body->m_materials[1]);
    }
    else if ((flags & NX_CLF_BENDING) == 0 && (was & NX_CLF_BENDING) != 0)
    {
        // Runs from the end because removal swaps the last link into the hole: that link has been
        // looked at already, so none is missed. The order of the remaining links changes.
        for (int i = m_Body->m_links.size() - 1; i >= 0; --i)
            if (m_Body->m_links[i].m_bbending != 0)
            {
                m_Body->m_links.swap(i, m_Body->m_links.size() - 1);
                m_Body->m_links.pop_back();
            }
    }
    if ((flags & NX_CLF_STATIC) != (was & NX_CLF_STATIC))
    {
        if ((flags & NX_CLF_STATIC) != 0)
            m_Body->setActivationState(ISLAND_SLEEPING);
        else if (!isSleeping() || (was & NX_CLF_STATIC) != 0)
            m_Body->setActivationState(ACTIVE_TAG);
    }
    // Comes after the links were added or removed, since it also asks Bullet to recompute the link
    // constants.
    applyMaterials();
    applyCollisionFlags();
}

void NxCloth::setBendingStiffness(float value)
{
    m_Desc.bendingStiffness = value;
    applyMaterials();
}

void NxCloth::setStretchingStiffness(float value)
{
    m_Desc.stretchingStiffness = value;
    applyMaterials();
}

void NxCloth::setDampingCoefficient(float value)
{
    m_Desc.dampingCoefficient = value;
    applyMaterials();
}

void NxCloth::setThickness(float value)
{
    m_Desc.thickness = value;
    applyMaterials();
}

void NxCloth::setFriction(float value)
{
    m_Desc.friction = value;
    applyMaterials();
}

void NxCloth::setPressure(float value)
{
    m_Desc.pressure = value;
    applyMaterials();
}

bool NxCloth::isSleeping() const
{
    return !m_Body->isActive();
}

void NxCloth::putToSleep()
{
    m_Body->setActivationState(ISLAND_SLEEPING);
}

// The counter is not used, and a static cloth stays asleep until its static flag is cleared
// through setFlags.
void NxCloth::wakeUp(float)
{
    if ((m_Flags & NX_CLF_STATIC) == 0)
        m_Body->setActivationState(ACTIVE_TAG);
}

// Anchors each particle that touches the shape at this moment; particles that reach it later are
// not caught. An actor without a Bullet body is ignored.
void NxCloth::attachToShape(const NxShape* shape, uint32_t attachmentFlags)
{
    if (shape == nullptr || shape->getActor().bulletBody() == nullptr)
        return;
    btRigidBody* rigid = shape->getActor().bulletBody();
    bool any = false;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        NxSphere probe;
        probe.center = FromBt(m_Body->m_nodes[i].m_x);
        probe.radius = kAttachSlop;
        if (!shape->checkOverlapSphere(probe))
            continue;
        m_Body->appendAnchor(i, rigid, false, m_Desc.attachmentResponseCoefficient);
        any = true;
    }
    // m_Attachments has one entry per call that caught something, while m_AnchorShapes has one per
    // anchor and so carries the flags for each particle.
    if (any)
        m_Attachments.push_back(Attachment{shape, attachmentFlags});
    // One entry per anchor, in anchor order.
    while (m_AnchorShapes.size() < size_t(m_Body->m_anchors.size()))
        m_AnchorShapes.push_back(Attachment{shape, attachmentFlags});
}

void NxCloth::detachFromShape(const NxShape* shape)
{
    // Downwards, because removeAnchor moves the last anchor into slot i; going upwards would skip
    // the one moved in.
    for (int i = m_Body->m_anchors.size() - 1; i >= 0; --i)
        if (m_AnchorShapes[size_t(i)].shape == shape)
            removeAnchor(i);
    m_Attachments.erase(std::remove_if(m_Attachments.begin(), m_Attachments.end(), [&](const Attachment& a) { return a.shape == shape; }),
                        m_Attachments.end());
}

// Makes the same swap and pop in Bullet's array and in m_AnchorShapes. Doing only one of them
// would give the remaining anchors the shape and flags of others.
void NxCloth::removeAnchor(int i)
{
    const int last = m_Body->m_anchors.size() - 1;
    m_Body->m_anchors.swap(i, last);
    m_Body->m_anchors.pop_back();
    std::swap(m_AnchorShapes[size_t(i)], m_AnchorShapes[size_t(last)]);
    m_AnchorShapes.pop_back();
}

// Must run while the actor's shapes still exist, since each entry is matched through its shape's
// getActor. It drops every anchor that points to the actor's body.
void NxCloth::actorReleased(const NxActor& actor)
{
    for (int i = m_Body->m_anchors.size() - 1; i >= 0; --i)
        if (&m_AnchorShapes[size_t(i)].shape->getActor() == &actor)
            removeAnchor(i);
    m_Attachments.erase(std::remove_if(m_Attachments.begin(), m_Attachments.end(),
                                       [&](const Attachment& a) { return &a.shape->getActor() == &actor; }),
                        m_Attachments.end());
}

int NxCloth::getNbAttachedParticles() const
{
    return m_Body->m_anchors.size();
}

// Each particle within the radius gets the full value, neither divided among them nor weakened
// with distance. The cloth is not woken here.
void NxCloth::addDirectedForceAtPos(const NxVec3& position, const NxVec3& force, float radius, NxForceMode mode)
{
    const btVector3 centre = ToBt(position);
    const btVector3 f = ToBt(force);
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        if ((node.m_x - centre).length() > radius)
            continue;
        switch (mode)
        {
        case NX_FORCE: node.m_f += f; break;
        // m_im is the inverse mass, so dividing by it multiplies by the mass: for a 0.1 kg
        // particle m_im is 10, and an acceleration of 5 becomes a force of 0.5. A particle with
        // inverse mass 0 gets none.
        case NX_ACCELERATION: node.m_f += node.m_im > 0 ? f / node.m_im : btVector3(0, 0, 0); break;
        case NX_IMPULSE:
        case NX_SMOOTH_IMPULSE: node.m_v += f * node.m_im; break;
        case NX_VELOCITY_CHANGE:
        case NX_SMOOTH_VELOCITY_CHANGE: node.m_v += f; break;
        }
    }
}

// The array must hold an entry for each current particle, including those made by tearing. m_q is
// moved along because recoverNonFiniteParticles falls back on it.
void NxCloth::setPositions(const void* positions, uint32_t stride)
{
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[i];
        node.m_x = ToBt(PointAt(positions, stride, uint32_t(i)));
        node.m_q = node.m_x;
        node.m_v.setZero();
    }
}

// The data is copied, so the caller's array is free afterwards. It must hold
// getNumberOfParticles() entries; particles torn off later have no entry, and applyConstraints
// leaves them free until this is called again.
void NxCloth::setConstrainPositions(const void* positions, uint32_t stride)
{
    m_ConstrainPositions.resize(size_t(m_Body->m_nodes.size()));
    for (size_t i = 0; i < m_ConstrainPositions.size(); ++i)
        m_ConstrainPositions[i] = PointAt(positions, stride, uint32_t(i));
}

void NxCloth::setConstrainNormals(const void* normals, uint32_t stride)
{
    m_ConstrainNormals.resize(size_t(m_Body->m_nodes.size()));
    for (size_t i = 0; i < m_ConstrainNormals.size(); ++i)
        m_ConstrainNormals[i] = PointAt(normals, stride, uint32_t(i));
}

void NxCloth::setConstrainCoefficients(const NxClothConstrainCoefficients* coefficients, uint32_t stride)
{
    m_Coefficients.resize(size_t(m_Body->m_nodes.size()));
    for (size_t i = 0; i < m_Coefficients.size(); ++i)
        std::memcpy(&m_Coefficients[i], reinterpret_cast<const uint8_t*>(coefficients) + i * stride, sizeof(NxClothConstrainCoefficients));
}

// ---- Stepping ----------------------------------------------------------------------

void NxCloth::beforeStep(float)
{
    // The external acceleration is added whether or not the gravity flag is set. Both are read
    // afresh at each step, so a change of the scene's gravity reaches the cloth by itself.
    btVector3 gravity = (m_Flags & NX_CLF_GRAVITY) != 0 ? ToBt(m_Scene->getGravity()) : btVector3(0, 0, 0);
    m_WorldInfo->m_gravity = gravity + ToBt(m_Desc.externalAcceleration);
    // Bullet divides the pressure by the enclosed volume: an open or flat
    // cloth encloses none, and would blow up.
    if ((m_Flags & NX_CLF_PRESSURE) != 0)
        m_Body->m_cfg.kPR = std::fabs(m_Body->getVolume()) > 1e-6f ? m_Desc.pressure : 0.0f;
}

// Runs after the world has stepped. Constraints come first, so tearing is judged on corrected
// positions; repair comes before the write, so the buffers receive the repaired particles. Returns
// true when a particle had to be repaired.
bool NxCloth::afterStep(float dt)
{
    // Drops cells of the cached distance field that have gone unused for a while, which would
    // otherwise pile up as the cloth moves.
    m_WorldInfo->m_sparsesdf.GarbageCollect();
    if (m_Body->isActive())
    {
        applyConstraints(dt);
        releaseTornAttachments();
        // One call splits at most one particle, so it is repeated until nothing tears. It ends
        // because each split adds a particle and the room for them is limited.
        if ((m_Flags & NX_CLF_TEARABLE) != 0)
            while (tearOnce())
            {
            }
    }
    const bool recovered = recoverNonFiniteParticles();
    writeMeshData();
    return recovered;
}

// One NaN particle spreads along its links to the whole cloth in a step or
// two, and stays: it goes back to where it was at the start of the step, else
// to its skinned place, else to the cloth's first finite particle, at rest.
bool NxCloth::recoverNonFiniteParticles()
{
    btSoftBody::tNodeArray& nodes = m_Body->m_nodes;
    bool recovered = false;
    for (int i = 0; i < nodes.size(); ++i)
    {
        btSoftBody::Node& node = nodes[i];
        if (IsFinite(node.m_x) && IsFinite(node.m_v))
            continue;
        // The origin remains as the last resort when no particle of the cloth is finite.
        btVector3 back(0.0f, 0.0f, 0.0f);
        if (IsFinite(node.m_q))
            back = node.m_q;
        else if (size_t(i) < m_ConstrainPositions.size() && NxIsFinite(m_ConstrainPositions[size_t(i)]))
            back = ToBt(m_ConstrainPositions[size_t(i)]);
        else
            for (int j = 0; j < nodes.size(); ++j)
                if (IsFinite(nodes[j].m_x) && IsFinite(nodes[j].m_v))
                {
                    back = nodes[j].m_x;
                    break;
                }
        // Position and start-of-step position are set together, and the force is cleared too,
        // since a NaN left in any of them would come back in the next step.
        node.m_x = node.m_q = back;
        node.m_v.setZero();
        node.m_f.setZero();
        recovered = true;
    }
    if (recovered)
        m_Body->updateBounds();
    return recovered;
}

// True on the first call only, so the caller can report a cloth once.
bool NxCloth::firstRecovery()
{
    const bool first = !m_Recovered;
    m_Recovered = true;
    return first;
}

// Lists the bodies this cloth touches or hangs on, each with the share of the reaction it should
// receive. A body appears once per contact and per anchor, and is listed with 0 when the push is
// one-way.
void NxCloth::collectPushedBodies(std::vector<std::pair<const void*, float>>& bodies) const
{
    const float share = (m_Flags & NX_CLF_COLLISION_TWOWAY) != 0 ? m_Desc.collisionResponseCoefficient : 0.0f;
    for (int i = 0; i < m_Body->m_rcontacts.size(); ++i)
        bodies.emplace_back(m_Body->m_rcontacts[i].m_cti.m_colObj, share);
    for (int i = 0; i < m_Body->m_anchors.size(); ++i)
        bodies.emplace_back(m_Body->m_anchors[i].m_body, (m_AnchorShapes[size_t(i)].flags & NX_CLOTH_ATTACHMENT_TWOWAY) != 0 ? 1.0f : 0.0f);
}

void NxCloth::applyConstraints(float dt)
{
    // The shortest of the three arrays sets the limit, so nothing is constrained until both
    // positions and coefficients are given. Normals are optional: without one, n is zero and the
    // bias has no effect.
    const size_t count = std::min({m_ConstrainPositions.size(), m_Coefficients.size(), size_t(m_Body->m_nodes.size())});
    for (size_t i = 0; i < count; ++i)
    {
        btSoftBody::Node& node = m_Body->m_nodes[int(i)];
        const NxClothConstrainCoefficients& c = m_Coefficients[i];
        const btVector3 p = ToBt(m_ConstrainPositions[i]);
        const btVector3 n = i < m_ConstrainNormals.size() ? ToBt(m_ConstrainNormals[i]) : btVector3(0, 0, 0);
        const btVector3 before = node.m_x;
        // The reachable sphere, moved along the normal by the bias.
        const float radius = std::max(c.maxDistance, 0.0f);
        // With maxDistance 0.2 and a bias of -0.5 the centre lies 0.1 behind the skin and the
        // radius stays 0.2. A maxDistance of 0 or less pins the particle to its skinned position.
        const btVector3 centre = p + n * (c.maxDistanceBias * radius);
        btVector3 offset = node.m_x - centre;
        if (offset.length() > radius)
            node.m_x = offset.length() > 0 ? centre + offset.normalized() * radius : centre;
        // The backstop: a sphere behind the skin the particle stays out of.
        if (c.collisionSphereDistance > 0.0f && c.collisionSphereRadius > 0.0f)
        {
            // Comes after the reachable sphere and so wins where the two conflict. A particle
            // exactly at the sphere's centre has no direction of its own and is pushed out along
            // the normal.
            const btVector3 back = p - n * c.collisionSphereDistance;
            offset = node.m_x - back;
            if (offset.length() < c.collisionSphereRadius)
                node.m_x = back + (offset.length() > 0 ? offset.normalized() : n) * c.collisionSphereRadius;
        }
        // The correction becomes velocity, so the particle does not run back into the limit at its
        // old speed: moved by 0.01 m in a step of 0.02 s, it gains 0.5 m/s.
        if (dt > 0.0f)
            node.m_v += (node.m_x - before) / dt;
    }
}

void NxCloth::releaseTornAttachments()
{
    for (int i = m_Body->m_anchors.size() - 1; i >= 0; --i)
    {
        if ((m_AnchorShapes[size_t(i)].flags & NX_CLOTH_ATTACHMENT_TEARABLE) == 0)
            continue;
        // The anchor point is stored in the body's frame, so this is where the body now wants the
        // particle to be.
        const btSoftBody::Anchor& anchor = m_Body->m_anchors[i];
        const btVector3 held = anchor.m_body->getCenterOfMassTransform() * anchor.m_local;
        // The pull: as a link from the anchor whose rest length is the
        // particle's shortest link.
        float rest = 0.0f;
        for (int l = 0; l < m_Body->m_links.size(); ++l)
        {
            const btSoftBody::Link& link = m_Body->m_links[l];
            if ((link.m_n[0] == anchor.m_node || link.m_n[1] == anchor.m_node) && link.m_bbending == 0 && (rest == 0.0f || link.m_rl < rest))
                rest = link.m_rl;
        }
        // With a tear factor of 1.5 and a shortest link of 0.1 m, the particle is released once it
        // is more than 0.05 m from its anchor point. A particle without an edge link is never
        // released this way.
        if (rest > 0.0f && (anchor.m_node->m_x - held).length() > (m_Desc.attachmentTearFactor - 1.0f) * rest)
            removeAnchor(i);
    }
}

// Splits one particle of the first link stretched past the tear factor: the
// faces on the far side of the plane through it, across the link, take the
// new particle. False when nothing tore or the buffers are full.
bool NxCloth::tearOnce()
{
    // The capacity test matters as much as the caller's room: an append beyond it would move the
    // nodes, and the references held below would dangle.
    const uint32_t room = m_Desc.meshData.maxVertices;
    if (uint32_t(m_Body->m_nodes.size()) >= room || m_Body->m_nodes.size() >= m_Body->m_nodes.capacity())
        return false;
    for (int l = 0; l < m_Body->m_links.size(); ++l)
    {
        btSoftBody::Link& link = m_Body->m_links[l];
        // Bending links do not tear, and a link without rest length has no stretch to measure.
        if (link.m_bbending != 0 || link.m_rl <= 0.0f)
            continue;
        // With a tear factor of 1.5, a link of rest length 0.1 m tears once it is longer than 0.15
        // m.
        if ((link.m_n[0]->m_x - link.m_n[1]->m_x).length() <= m_Desc.tearFactor * link.m_rl)
            continue;
        // Tries both ends, since a particle can only be split if it has faces on both sides of the
        // plane. If neither end has, the link stays and the search goes on.
        for (int side = 0; side < 2; ++side)
        {
            btSoftBody::Node* split = link.m_n[side];
            const btVector3 across = link.m_n[1 - side]->m_x - split->m_x;
            std::vector<int> moved, kept;
            for (int f = 0; f < m_Body->m_faces.size(); ++f)
            {
                const btSoftBody::Face& face = m_Body->m_faces[f];
                if (!FaceHas(face, split))
                    continue;
                const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3.0f;
                ((centre - split->m_x).dot(across) > 0 ? moved : kept).push_back(f);
            }
            if (moved.empty() || kept.empty())
                continue;
            const int from = NodeIndex(*m_Body, split);
            // The mass is divided by the number of faces, so the total is unchanged: with 1 face
            // moved and 2 kept, a 0.3 kg particle leaves 0.1 kg to the new one and keeps 0.2 kg.
            // An immovable particle gives two immovable ones.
            const float share = float(moved.size()) / float(moved.size() + kept.size());
            const float mass = split->m_im > 0 ? 1.0f / split->m_im : 0.0f;
            m_Body->appendNode(split->m_x, mass * share);
            split = &m_Body->m_nodes[from]; // capacity was reserved: no node moved
            btSoftBody::Node& made = m_Body->m_nodes[m_Body->m_nodes.size() - 1];
            made.m_q = split->m_q;
            made.m_v = split->m_v;
            made.m_n = split->m_n;
            made.m_material = split->m_material;
            split->m_im = mass > 0 ? 1.0f / (mass * (1.0f - share)) : 0.0f;
            // The faces are moved over before the links, and the link pass then looks only for the
            // far end, which this change does not touch.
            for (int f : moved)
                for (btSoftBody::Node*& corner : m_Body->m_faces[f].m_n)
                    if (corner == split)
                        corner = &made;
            // Links of the split particle follow the faces that hold them;
            // one held on both sides is doubled; others go by the plane.
            const int linkCount = m_Body->m_links.size();
            // The count was taken beforehand, so links doubled in this loop are not visited
            // themselves.
            for (int k = 0; k < linkCount; ++k)
            {
                btSoftBody::Link& other = m_Body->m_links[k];
                const int end = other.m_n[0] == split ? 0 : other.m_n[1] == split ? 1 : -1;
                if (end < 0)
                    continue;
                btSoftBody::Node* far = other.m_n[1 - end];
                bool inMoved = false, inKept = false;
                for (int f : moved)
                    inMoved = inMoved || FaceHas(m_Body->m_faces[f], far);
                for (int f : kept)
                    inKept = inKept || FaceHas(m_Body->m_faces[f], far);
                if (other.m_bbending != 0 || (!inMoved && !inKept))
                {
                    if ((far->m_x - split->m_x).dot(across) > 0)
                        other.m_n[end] = &made;
                    continue;
                }
                if (inMoved && inKept)
                {
                    // Rest length and material are copied first, because appendLink may move the
                    // link array and leave `other` dangling. The rest length is then put back, as
                    // appendLink would take the present, stretched distance.
                    const btScalar rest = other.m_rl;
                    btSoftBody::Material* material = other.m_material;
                    const int farIndex = NodeIndex(*m_Body, far);
                    m_Body->appendLink(m_Body->m_nodes.size() - 1, farIndex, material);
                    m_Body->m_links[m_Body->m_links.size() - 1].m_rl = rest;
                }
                else if (inMoved)
                    m_Body->m_links[k].m_n[end] = &made;
            }
            // The parent is the particle that was split, which may itself come from a tear: if 7
            // splits off 100, and 100 then splits off 101, the parent of 101 is 100. A reader
            // follows the chain until a particle is its own parent.
            m_Parents.push_back(uint32_t(from));
            m_Body->m_bUpdateRtCst = true;
            return true;
        }
    }
    return false;
}

void NxCloth::writeMeshData()
{
    const NxMeshData& data = m_Desc.meshData;
    // Bullet's node normals are refreshed first, because particles have moved since the solve.
    m_Body->updateNormals();
    const uint32_t count = std::min(uint32_t(m_Body->m_nodes.size()), data.maxVertices);
    for (uint32_t i = 0; i < count; ++i)
    {
        const btSoftBody::Node& node = m_Body->m_nodes[int(i)];
        const NxVec3 position = FromBt(node.m_x);
        const NxVec3 normal = FromBt(node.m_n);
        if (data.verticesPosBegin != nullptr)
            WriteAt(data.verticesPosBegin, data.verticesPosByteStride, i, &position, 12);
        if (data.verticesNormalBegin != nullptr)
        {
            // A node whose faces have no area (a cloth flattened by a zero
            // scale) has no normal: it keeps the one it had, else up.
            const float length2 = normal.x * normal.x + normal.y * normal.y + normal.z * normal.z;
            // The caller's buffer is read as well as written: the normal found there is kept when
            // the new one is unusable, and replaced by up only if it is not finite.
            const NxVec3 previous = PointAt(data.verticesNormalBegin, data.verticesNormalByteStride, i);
            const bool usable = std::isfinite(length2) && length2 > 1e-12f;
            const bool previousFinite = std::isfinite(previous.x) && std::isfinite(previous.y) && std::isfinite(previous.z);
            const NxVec3 up{0.0f, 1.0f, 0.0f};
            if (usable || !previousFinite)
                WriteAt(data.verticesNormalBegin, data.verticesNormalByteStride, i, usable ? &normal : &up, 12);
        }
    }
    if (data.numVerticesPtr != nullptr)
        *data.numVerticesPtr = count;
    const bool sixteenBit = (data.flags & NX_MDF_16_BIT_INDICES) != 0;
    // Whole triangles only: with room for 100 indices, 99 are written.
    const uint32_t indexCount = std::min(uint32_t(m_Body->m_faces.size()) * 3, data.maxIndices / 3 * 3);
    if (data.indicesBegin != nullptr)
        for (uint32_t i = 0; i < indexCount; ++i)
        {
            // Indices are written out again each time because tearing makes faces point to new
            // particles.
            const uint32_t index = uint32_t(NodeIndex(*m_Body, m_Body->m_faces[int(i / 3)].m_n[i % 3]));
            if (sixteenBit)
            {
                const uint16_t narrow = uint16_t(index);
                WriteAt(data.indicesBegin, data.indicesByteStride, i, &narrow, 2);
            }
            else
                WriteAt(data.indicesBegin, data.indicesByteStride, i, &index, 4);
        }
    // Without an index buffer the count reported is 0, whereas the vertex count above is reported
    // even if no position buffer was given.
    if (data.numIndicesPtr != nullptr)
        *data.numIndicesPtr = data.indicesBegin != nullptr ? indexCount : 0;
    // The parent indices follow the same 16-bit flag as the triangle indices.
    const uint32_t parents = std::min(uint32_t(m_Parents.size()), data.maxParentIndices);
    if (data.parentIndicesBegin != nullptr)
        for (uint32_t i = 0; i < parents; ++i)
        {
            if (sixteenBit)
            {
                const uint16_t narrow = uint16_t(m_Parents[i]);
                WriteAt(data.parentIndicesBegin, data.parentIndicesByteStride, i, &narrow, 2);
            }
            else
                WriteAt(data.parentIndicesBegin, data.parentIndicesByteStride, i, &m_Parents[i], 4);
        }
    if (data.numParentIndicesPtr != nullptr)
        *data.numParentIndicesPtr = data.parentIndicesBegin != nullptr ? parents : 0;
}

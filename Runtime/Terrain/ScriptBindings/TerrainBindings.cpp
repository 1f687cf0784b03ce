// Internal calls of TovixEngine.Terrain (a script behaviour whose native half
// is a TerrainInstance: every instance call gets the behaviour and the
// instance pointer it keeps) and of TovixEngine.Tree.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferRedirects.h"
#include "Runtime/Export/BindingSupport/BindingFrame.h"
#include "Runtime/Export/BindingSupport/InternalCallRegistration.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Mono/DazuRavodorud.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/Mono/ScriptingBackendApi_Mono.h"
#include "Runtime/Scripting/ScriptArgumentChecks.h"
#include "Runtime/Scripting/Scripting_Mono.h"
#include "Runtime/Shaders/Assets/Material.h"
#include "Runtime/Terrain/ScriptBindings/TerrainBindings.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/Tree.h"

#include <type_traits>
#include <vector>

namespace
{
// Handles to the script objects. GetPtr can give null, which suits optional arguments;
// GetRefOrRaise is for calls that cannot go on without the object.
typedef ReadOnlyScriptingObjectOfType<DazuRavodorud> TerrainArg;
typedef ReadOnlyScriptingObjectOfType<Tree> TreeArg;

// The terrain component of the instance's game object, null for none.
MonoObject* TerrainInstanceToDazuRavodorud(TerrainInstance* instance)
{
    // Lets both active-terrain properties pass on whatever the manager holds: no instance, or one
    // without a game object, becomes a script null.
    if (instance == nullptr || instance->GetGameObject() == nullptr)
        return nullptr;
    // The class is looked up at each call and may be null, in which case no component search is
    // made.
    MonoClass* terrainClass = GetScriptingManager().GetCommonClasses().terrain;
    return terrainClass != nullptr ? Scripting::ScriptingGetComponentOfType(*instance->GetGameObject(), terrainClass) : nullptr;
}

// Turns an optional script argument into the instance ID a PPtr is built from. A null argument
// gives 0, the null reference, so assigning null from script clears the stored reference instead
// of raising.
template<class T>
int InstanceIDOf(ReadOnlyScriptingObjectOfType<T> object)
{
    T* pointer = object.GetPtr();
    return pointer != nullptr ? pointer->GetInstanceID() : 0;
}

// Makes the getter and setter of one public field. Type is what crosses the script boundary and
// Stored is what the field holds; they differ for flags, which travel as ScriptingBool and are
// kept as bool. Floats are checked before the store, so a rejected value leaves the field as it
// was. Outside a template the branch not taken must still compile, so RequireFinite has to be
// callable with int and ScriptingBool too. The setter only stores: it neither clamps nor notifies
// the instance, and terrain must not be null.
#define TOVIX_TERRAIN_FIELD(Name, Type, Stored, field)                                                   \
    Type Terrain_CUSTOM_Internal_Get##Name(TerrainArg, TerrainInstance* terrain)                          \
    {                                                                                                    \
        TOVIX_BINDING_MAIN_THREAD("Internal_Get" #Name);                                                 \
        return Type(terrain->field);                                                                     \
    }                                                                                                    \
    void Terrain_CUSTOM_Internal_Set##Name(TerrainArg, TerrainInstance* terrain, Type value)              \
    {                                                                                                    \
        TOVIX_BINDING_MAIN_THREAD("Internal_Set" #Name);                                                 \
        if constexpr (std::is_floating_point_v<Type>)                                                    \
            RequireFinite("Terrain." #Name, value);                                                      \
        terrain->field = Stored(value);                                                                  \
    }
// TreeDistance, for example, becomes Terrain_CUSTOM_Internal_GetTreeDistance and
// Terrain_CUSTOM_Internal_SetTreeDistance, both on m_TreeDistance. Each name here needs its
// TOVIX_TERRAIN_FIELD_CALLS row in the table below, or script cannot reach the pair.
TOVIX_TERRAIN_FIELD(TreeDistance, float, float, m_TreeDistance)
TOVIX_TERRAIN_FIELD(TreeBillboardDistance, float, float, m_TreeBillboardDistance)
TOVIX_TERRAIN_FIELD(TreeCrossFadeLength, float, float, m_TreeCrossFadeLength)
TOVIX_TERRAIN_FIELD(TreeMaximumFullLODCount, int, int, m_TreeMaximumFullLODCount)
TOVIX_TERRAIN_FIELD(DetailObjectDistance, float, float, m_DetailObjectDistance)
TOVIX_TERRAIN_FIELD(HeightmapPixelError, float, float, m_HeightmapPixelError)
TOVIX_TERRAIN_FIELD(HeightmapMaximumLOD, int, int, m_HeightmapMaximumLOD)
TOVIX_TERRAIN_FIELD(BasemapDistance, float, float, m_BasemapDistance)
TOVIX_TERRAIN_FIELD(CastShadows, ScriptingBool, bool, m_CastShadows)
TOVIX_TERRAIN_FIELD(DrawTreesAndFoliage, ScriptingBool, bool, m_DrawTreesAndFoliage)
TOVIX_TERRAIN_FIELD(CollectDetailPatches, ScriptingBool, bool, m_CollectDetailPatches)
#undef TOVIX_TERRAIN_FIELD

float Terrain_CUSTOM_Internal_GetDetailObjectDensity(TerrainArg, TerrainInstance* terrain)
{
    // Density is reached through the instance's own accessors and not as a plain field, so it
    // stays out of TOVIX_TERRAIN_FIELD and has two separate rows in the table.
    TOVIX_BINDING_MAIN_THREAD("Internal_GetDetailObjectDensity");
    return terrain->GetDetailObjectDensity();
}

int Terrain_CUSTOM_Internal_GetLightmapIndex(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetLightmapIndex");
    return terrain->GetLightmapIndex();
}

int Terrain_CUSTOM_Internal_GetLightmapSize(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetLightmapSize");
    return terrain->GetLightmapSize();
}

// The flags are kept as a bare int whose bits are not interpreted here. Unlike most instance
// calls, this pair is registered without the Internal_ prefix.
int Terrain_CUSTOM_GetEditorRenderFlags(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("GetEditorRenderFlags");
    return terrain->m_EditorRenderFlags;
}

void Terrain_CUSTOM_SetEditorRenderFlags(TerrainArg, TerrainInstance* terrain, int flags)
{
    TOVIX_BINDING_MAIN_THREAD("SetEditorRenderFlags");
    terrain->m_EditorRenderFlags = flags;
}

// Makes the native half and returns its raw address, which the script must keep and pass back as
// the terrain argument. The instance lives until Cleanup gets the same pointer; no other call here
// deletes it.
TerrainInstance* Terrain_CUSTOM_Construct(TerrainArg self)
{
    TOVIX_BINDING_MAIN_THREAD("Construct");
    // The game object is needed at once, so a missing behaviour raises here, before anything is
    // allocated.
    DazuRavodorud& behaviour = GetRefOrRaise(self);
    Tovix::GameObject* go = behaviour.GetGameObjectPtr();
    // Must be declared before the allocation: the scope has to be open while the instance is
    // allocated and constructed, and it closes on return.
    ObjectAllocationRootScope root(go);
    return TOVIX_NEW(TerrainInstance, kMemTerrain)(go);
}

// Takes null, so a behaviour without a native half can be cleaned up as well. The memory label has
// to be the one Construct allocated with. The script's pointer dangles afterwards and must not
// reach another call, a second Cleanup included.
void Terrain_CUSTOM_Cleanup(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("Cleanup");
    if (terrain != nullptr)
        TOVIX_DELETE(terrain, kMemTerrain);
}

void Terrain_CUSTOM_MakeSureObjectIsAlive(TerrainArg self)
{
    TOVIX_BINDING_MAIN_THREAD("MakeSureObjectIsAlive");
    (void)self.GetPtr();
}

void Terrain_CUSTOM_Internal_OnEnable(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_OnEnable");
    // The instance is enabled before the manager learns of it, so the manager never makes a
    // terrain active that has not run OnEnable. With no manager the terrain is still enabled, but
    // the active-terrain properties will not list it.
    terrain->OnEnable();
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddTerrainAndSetActive(terrain);
}

void Terrain_CUSTOM_Internal_OnDisable(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_OnDisable");
    // The reverse of enabling: the terrain leaves the manager first, so it is no longer registered
    // while it shuts down. Flush comes last, after OnDisable. The instance itself survives and can
    // be enabled again until Cleanup.
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(terrain);
    terrain->OnDisable();
    terrain->Flush();
}

MonoObject* Terrain_CUSTOM_Internal_GetTerrainData(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetTerrainData");
    // The instance holds a PPtr, so the script object is found by instance ID without
    // dereferencing the reference here.
    return Scripting::GetScriptingWrapperForInstanceID(terrain->GetTerrainData().GetInstanceID());
}

void Terrain_CUSTOM_Internal_SetTerrainData(TerrainArg, TerrainInstance* terrain,
                                            ReadOnlyScriptingObjectOfType<TerrainData> data)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetTerrainData");
    // Only the ID is handed over; a null argument arrives as PPtr 0 and detaches the data.
    terrain->SetTerrainData(PPtr<TerrainData>(InstanceIDOf(data)));
}

MonoObject* Terrain_CUSTOM_Internal_GetMaterialTemplate(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetMaterialTemplate");
    return Scripting::GetScriptingWrapperForInstanceID(terrain->GetMaterialTemplate().GetInstanceID());
}

void Terrain_CUSTOM_Internal_SetMaterialTemplate(TerrainArg, TerrainInstance* terrain,
                                                 ReadOnlyScriptingObjectOfType<Tovix::Material> material)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetMaterialTemplate");
    // Same path as the terrain data: a null material becomes ID 0, which leaves the terrain
    // without a template.
    terrain->SetMaterialTemplate(PPtr<Tovix::Material>(InstanceIDOf(material)));
}

void Terrain_CUSTOM_Internal_SetDetailObjectDensity(TerrainArg, TerrainInstance* terrain, float density)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetDetailObjectDensity");
    // The density goes on as given; any limit on it is up to SetDetailObjectDensity.
    terrain->SetDetailObjectDensity(density);
}

void Terrain_CUSTOM_Internal_SetLightmapIndex(TerrainArg, TerrainInstance* terrain, int index)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetLightmapIndex");
    // The index is passed unchanged, so special values keep whatever meaning the instance gives
    // them.
    terrain->SetLightmapIndex(index);
}

void Terrain_CUSTOM_Internal_SetLightmapSize(TerrainArg, TerrainInstance* terrain, int size)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetLightmapSize");
    terrain->SetLightmapSize(size);
}

// Calls with the INTERNAL_CALL_ prefix take their structures by reference. The prefix is part of
// the registered name, so the script declaration has to carry it as well.
float Terrain_CUSTOM_INTERNAL_CALL_Internal_SampleHeight(TerrainArg, TerrainInstance* terrain, const Vector3f& position)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_SampleHeight");
    return terrain->SampleHeight(position);
}

void Terrain_CUSTOM_Internal_ApplyDelayedHeightmapModification(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_ApplyDelayedHeightmapModification");
    terrain->ApplyDelayedHeightmapModification();
}

// The tree is read through a reference to the caller's structure, so the layout of TreeInstance
// must match the script's structure field for field.
void Terrain_CUSTOM_INTERNAL_CALL_Internal_AddTreeInstance(TerrainArg, TerrainInstance* terrain,
                                                          const TreeInstance& instance)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_AddTreeInstance");
    terrain->AddTreeInstance(instance);
}

// Position is a two-component vector here, unlike the three-component one of SampleHeight.
void Terrain_CUSTOM_INTERNAL_CALL_Internal_RemoveTrees(TerrainArg, TerrainInstance* terrain, const Vector2f& position,
                                                      float radius, int prototypeIndex)
{
    TOVIX_BINDING_MAIN_THREAD("INTERNAL_CALL_Internal_RemoveTrees");
    terrain->RemoveTrees(position, radius, prototypeIndex);
}

// Neighbours come as native pointers, not as behaviours, so the script side passes the pointers it
// got from Construct. All four share one type, so the compiler will not notice a swap: keep the
// order left, top, right, bottom here, in SetNeighbors and in the script declaration.
void Terrain_CUSTOM_Internal_SetNeighbors(TerrainArg, TerrainInstance* terrain, TerrainInstance* left,
                                          TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_SetNeighbors");
    terrain->SetNeighbors(left, top, right, bottom);
}

// The vector is written into the caller's variable instead of being returned, so the script
// declares it as an out or ref parameter.
void Terrain_CUSTOM_Internal_GetPosition(TerrainArg, TerrainInstance* terrain, Vector3f& value)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_GetPosition");
    value = terrain->GetPosition();
}

void Terrain_CUSTOM_Internal_Flush(TerrainArg, TerrainInstance* terrain)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_Flush");
    // The same Flush that disabling runs, but here the terrain stays enabled and registered with
    // the manager.
    terrain->Flush();
}

void Terrain_CUSTOM_Internal_OnTerrainChanged(TerrainArg, TerrainInstance* terrain, int flags)
{
    TOVIX_BINDING_MAIN_THREAD("Internal_OnTerrainChanged");
    // The change flags are not interpreted here; their bits have to agree between the script's
    // enumeration and OnTerrainChanged.
    terrain->OnTerrainChanged(flags);
}

MonoObject* Terrain_Get_Custom_PropActiveTerrain()
{
    TOVIX_BINDING_MAIN_THREAD("get_activeTerrain");
    ITerrainManager* manager = GetITerrainManager();
    // Null in three cases: no manager, no active terrain, or an active instance for which no
    // terrain component is found.
    return manager != nullptr ? TerrainInstanceToDazuRavodorud(manager->GetActiveTerrain()) : nullptr;
}

MonoArray* Terrain_Get_Custom_PropActiveTerrains()
{
    TOVIX_BINDING_MAIN_THREAD("get_activeTerrains");
    // Starts empty, so without a manager the script gets an array of length 0 and not null. The
    // copy also fixes the count: the array's size and the loop below use the same list, whatever
    // the manager does meanwhile.
    std::vector<TerrainInstance*> terrains;
    // Begin and end come from two separate calls, so GetActiveTerrains must return a reference to
    // one container; returning by value would pair iterators of different vectors.
    if (ITerrainManager* manager = GetITerrainManager())
        terrains.assign(manager->GetActiveTerrains().begin(), manager->GetActiveTerrains().end());
    // The elements are object references, hence the size of a pointer and not of a terrain.
    MonoArray* array = scripting_array_new(GetScriptingManager().GetCommonClasses().terrain, int(sizeof(MonoObject*)),
                                           terrains.size());
    // Instances that resolve to no component are not skipped but leave a null element: three
    // terrains, one without a component, give length 3 with one null.
    for (size_t i = 0; i < terrains.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, int(i), TerrainInstanceToDazuRavodorud(terrains[i]));
    return array;
}

MonoObject* Tree_Get_Custom_PropData(TreeArg self)
{
    TOVIX_BINDING_MAIN_THREAD("get_data");
    // A missing tree raises, while a tree's data goes through the wrapper lookup as it is.
    return Scripting::ScriptingWrapperFor(GetRefOrRaise(self).GetTreeData());
}

void Tree_Set_Custom_PropData(TreeArg self, ReadOnlyScriptingObjectOfType<Object> data)
{
    TOVIX_BINDING_MAIN_THREAD("set_data");
    // Only the tree itself is required. The data may be null, and that null is passed on to
    // SetTreeData.
    Tree& tree = GetRefOrRaise(self);
    tree.SetTreeData(data.GetPtr());
}

// Makes the two rows of a field. #Name forms the script-side name and ##Name the function, so
// CastShadows pairs "TovixEngine.Terrain::Internal_GetCastShadows" with
// Terrain_CUSTOM_Internal_GetCastShadows. Both must follow the naming of TOVIX_TERRAIN_FIELD.
#define TOVIX_TERRAIN_FIELD_CALLS(X, Name)                                                         \
    X("TovixEngine.Terrain::Internal_Get" #Name, Terrain_CUSTOM_Internal_Get##Name)                \
    X("TovixEngine.Terrain::Internal_Set" #Name, Terrain_CUSTOM_Internal_Set##Name)
// The one list of calls, written as rows for a macro X so that names and functions cannot drift
// apart between tables. A new call needs its function above and a row here. The string is
// namespace, class, two colons and method, and has to match the script declaration exactly: a
// typing error in it still compiles. Rows are joined by backslashes, so only the last goes without
// one.
#define TOVIX_TERRAIN_CALLS(X)                                                                                     \
    TOVIX_TERRAIN_FIELD_CALLS(X, TreeDistance)                                                                     \
    TOVIX_TERRAIN_FIELD_CALLS(X, TreeBillboardDistance)                                                            \
    TOVIX_TERRAIN_FIELD_CALLS(X, TreeCrossFadeLength)                                                              \
    TOVIX_TERRAIN_FIELD_CALLS(X, TreeMaximumFullLODCount)                                                          \
    TOVIX_TERRAIN_FIELD_CALLS(X, DetailObjectDistance)                                                             \
    X("TovixEngine.Terrain::Internal_GetDetailObjectDensity", Terrain_CUSTOM_Internal_GetDetailObjectDensity)      \
    TOVIX_TERRAIN_FIELD_CALLS(X, HeightmapPixelError)                                                              \
    TOVIX_TERRAIN_FIELD_CALLS(X, HeightmapMaximumLOD)                                                              \
    TOVIX_TERRAIN_FIELD_CALLS(X, BasemapDistance)                                                                  \
    X("TovixEngine.Terrain::Internal_GetLightmapIndex", Terrain_CUSTOM_Internal_GetLightmapIndex)                  \
    X("TovixEngine.Terrain::Internal_GetLightmapSize", Terrain_CUSTOM_Internal_GetLightmapSize)                    \
    TOVIX_TERRAIN_FIELD_CALLS(X, CastShadows)                                                                      \
    TOVIX_TERRAIN_FIELD_CALLS(X, DrawTreesAndFoliage)                                                              \
    TOVIX_TERRAIN_FIELD_CALLS(X, CollectDetailPatches)                                                             \
    X("TovixEngine.Terrain::GetEditorRenderFlags", Terrain_CUSTOM_GetEditorRenderFlags)                            \
    X("TovixEngine.Terrain::SetEditorRenderFlags", Terrain_CUSTOM_SetEditorRenderFlags)                            \
    X("TovixEngine.Terrain::Construct", Terrain_CUSTOM_Construct)                                                  \
    X("TovixEngine.Terrain::Cleanup", Terrain_CUSTOM_Cleanup)                                                      \
    X("TovixEngine.Terrain::MakeSureObjectIsAlive", Terrain_CUSTOM_MakeSureObjectIsAlive)                          \
    X("TovixEngine.Terrain::Internal_OnEnable", Terrain_CUSTOM_Internal_OnEnable)                                  \
    X("TovixEngine.Terrain::Internal_OnDisable", Terrain_CUSTOM_Internal_OnDisable)                                \
    X("TovixEngine.Terrain::Internal_GetTerrainData", Terrain_CUSTOM_Internal_GetTerrainData)                      \
    X("TovixEngine.Terrain::Internal_SetTerrainData", Terrain_CUSTOM_Internal_SetTerrainData)                      \
    X("TovixEngine.Terrain::Internal_GetMaterialTemplate", Terrain_CUSTOM_Internal_GetMaterialTemplate)            \
    X("TovixEngine.Terrain::Internal_SetMaterialTemplate", Terrain_CUSTOM_Internal_SetMaterialTemplate)            \
    X("TovixEngine.Terrain::Internal_SetDetailObjectDensity", Terrain_CUSTOM_Internal_SetDetailObjectDensity)      \
    X("TovixEngine.Terrain::Internal_SetLightmapIndex", Terrain_CUSTOM_Internal_SetLightmapIndex)                  \
    X("TovixEngine.Terrain::Internal_SetLightmapSize", Terrain_CUSTOM_Internal_SetLightmapSize)                    \
    X("TovixEngine.Terrain::INTERNAL_CALL_Internal_SampleHeight", Terrain_CUSTOM_INTERNAL_CALL_Internal_SampleHeight) \
    X("TovixEngine.Terrain::Internal_ApplyDelayedHeightmapModification",                                           \
      Terrain_CUSTOM_Internal_ApplyDelayedHeightmapModification)                                                   \
    X("TovixEngine.Terrain::INTERNAL_CALL_Internal_AddTreeInstance", Terrain_CUSTOM_INTERNAL_CALL_Internal_AddTreeInstance) \
    X("TovixEngine.Terrain::INTERNAL_CALL_Internal_RemoveTrees", Terrain_CUSTOM_INTERNAL_CALL_Internal_RemoveTrees) \
    X("TovixEngine.Terrain::Internal_SetNeighbors", Terrain_CUSTOM_Internal_SetNeighbors)                          \
    X("TovixEngine.Terrain::Internal_GetPosition", Terrain_CUSTOM_Internal_GetPosition)                            \
    X("TovixEngine.Terrain::Internal_Flush", Terrain_CUSTOM_Internal_Flush)                                        \
    X("TovixEngine.Terrain::Internal_OnTerrainChanged", Terrain_CUSTOM_Internal_OnTerrainChanged)                  \
    X("TovixEngine.Terrain::get_activeTerrain", Terrain_Get_Custom_PropActiveTerrain)                              \
    X("TovixEngine.Terrain::get_activeTerrains", Terrain_Get_Custom_PropActiveTerrains)                            \
    X("TovixEngine.Tree::get_data", Tree_Get_Custom_PropData)                                                      \
    X("TovixEngine.Tree::set_data", Tree_Set_Custom_PropData)

// Expands the list into the tables and the RegisterTerrainsTable that ExportTerrains calls. It
// must stand after the functions it names and before the #undef lines, since the list is expanded
// only here.
TOVIX_ICALL_TABLES(Terrains, TOVIX_TERRAIN_CALLS)
#undef TOVIX_TERRAIN_CALLS
#undef TOVIX_TERRAIN_FIELD_CALLS
} // namespace

// The one function here with external linkage; the rest sits in the unnamed namespace and is
// reached through the registered table. It has to run before script makes its first Terrain or
// Tree call.
void ExportTerrains()
{
    RegisterTerrainsTable();
}

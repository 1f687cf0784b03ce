using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TovixEngine
{
    // What changed in a terrain's data, as its users are told.
    [Flags]
    public enum TerrainChangedFlags
    {
        NoChange = 0,
        Heightmap = 1,
        TreeInstances = 2,
        DelayedHeightmapUpdate = 4,
        FlushEverythingImmediately = 8,
        RemoveDirtyDetailsImmediately = 16,
        WillBeDestroyed = 256
    }

    // Which parts of a terrain are drawn.
    [Flags]
    public enum TerrainRenderFlags
    {
        heightmap = 1,
        trees = 2,
        details = 4,
        all = heightmap | trees | details
    }

    // A placed tree, in the terrain's normalised space; the same 36 bytes as the engine's record.
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance
    {
        public Vector3 position;
        public float widthScale;
        public float heightScale;
        public Color32 color;
        public Color32 lightmapColor;
        public int prototypeIndex;
        internal float temporaryDistance;
    }

    // A heightmapped landscape drawn from its terrain data. The settings are
    // stored with the component and handed to its engine half whenever they
    // change; the engine half lives from the component's first enabling to
    // its destruction.
    public sealed class Terrain : DazuRavodorud
    {
        [SerializeField] TerrainData m_TerrainData;
        [SerializeField] float m_TreeDistance = 5000.0f;
        [SerializeField] float m_TreeBillboardDistance = 50.0f;
        [SerializeField] float m_TreeCrossFadeLength = 5.0f;
        [SerializeField] int m_TreeMaximumFullLODCount = 50;
        [SerializeField] float m_DetailObjectDistance = 80.0f;
        [SerializeField] float m_DetailObjectDensity = 1.0f;
        [SerializeField] float m_HeightmapPixelError = 5.0f;
        [SerializeField] int m_HeightmapMaximumLOD = 0;
        [SerializeField] float m_BasemapDistance = 1000.0f;
        [SerializeField] int m_LightmapIndex = -1;
        [SerializeField] int m_LightmapSize = 1024;
        [SerializeField] bool m_CastShadows = true;
        [SerializeField] Material m_MaterialTemplate;
        [SerializeField] bool m_DrawTreesAndFoliage = true;

        IntPtr m_TerrainInstance;

        // A stored setting that is NaN or infinite takes its default: the
        // engine half refuses it, and the settings after it would never be
        // handed over.
        static float Finite(ref float stored, float fallback)
        {
            if (float.IsNaN(stored) || float.IsInfinity(stored))
                stored = fallback;
            return stored;
        }

        // The engine half, made on first use with the stored settings.
        IntPtr InstanceObject
        {
            get
            {
                if (m_TerrainInstance == IntPtr.Zero)
                {
                    m_TerrainInstance = Construct();
                    Internal_SetTerrainData(m_TerrainInstance, m_TerrainData);
                    Internal_SetTreeDistance(m_TerrainInstance, Finite(ref m_TreeDistance, 5000.0f));
                    Internal_SetTreeBillboardDistance(m_TerrainInstance, Finite(ref m_TreeBillboardDistance, 50.0f));
                    Internal_SetTreeCrossFadeLength(m_TerrainInstance, Finite(ref m_TreeCrossFadeLength, 5.0f));
                    Internal_SetTreeMaximumFullLODCount(m_TerrainInstance, m_TreeMaximumFullLODCount);
                    Internal_SetDetailObjectDistance(m_TerrainInstance, Finite(ref m_DetailObjectDistance, 80.0f));
                    Internal_SetDetailObjectDensity(m_TerrainInstance, Finite(ref m_DetailObjectDensity, 1.0f));
                    Internal_SetHeightmapPixelError(m_TerrainInstance, Finite(ref m_HeightmapPixelError, 5.0f));
                    Internal_SetHeightmapMaximumLOD(m_TerrainInstance, m_HeightmapMaximumLOD);
                    Internal_SetBasemapDistance(m_TerrainInstance, Finite(ref m_BasemapDistance, 1000.0f));
                    Internal_SetLightmapIndex(m_TerrainInstance, m_LightmapIndex);
                    Internal_SetLightmapSize(m_TerrainInstance, m_LightmapSize);
                    Internal_SetCastShadows(m_TerrainInstance, m_CastShadows);
                    Internal_SetMaterialTemplate(m_TerrainInstance, m_MaterialTemplate);
                    Internal_SetDrawTreesAndFoliage(m_TerrainInstance, m_DrawTreesAndFoliage);
                }
                return m_TerrainInstance;
            }
        }

        void OnEnable() { Internal_OnEnable(InstanceObject); }
        void OnDisable() { Internal_OnDisable(InstanceObject); }

        void OnDestroy()
        {
            IntPtr instance = m_TerrainInstance;
            m_TerrainInstance = IntPtr.Zero;
            Cleanup(instance);
        }

        void OnTerrainChanged(TerrainChangedFlags flags) { Internal_OnTerrainChanged(InstanceObject, (int)flags); }

        // An additive level load appends its lightmaps after the ones already
        // loaded: a terrain drawn with one of the level's lightmaps moves past
        // them, as the level's lightmapped renderers do. No lightmap (-1) and
        // shadows only (254) stay as they are.
        void ShiftLightmapIndex(int offset)
        {
            if (m_LightmapIndex < 0 || m_LightmapIndex >= 254)
                return;
            m_LightmapIndex += offset;
            if (m_TerrainInstance != IntPtr.Zero)
                Internal_SetLightmapIndex(m_TerrainInstance, m_LightmapIndex);
        }

        public TerrainData terrainData
        {
            get { m_TerrainData = Internal_GetTerrainData(InstanceObject); return m_TerrainData; }
            set { m_TerrainData = value; Internal_SetTerrainData(InstanceObject, value); }
        }
        public float treeDistance
        {
            get { return Internal_GetTreeDistance(InstanceObject); }
            set { Internal_SetTreeDistance(InstanceObject, value); m_TreeDistance = value; }
        }
        public float treeBillboardDistance
        {
            get { return Internal_GetTreeBillboardDistance(InstanceObject); }
            set { Internal_SetTreeBillboardDistance(InstanceObject, value); m_TreeBillboardDistance = value; }
        }
        public float treeCrossFadeLength
        {
            get { return Internal_GetTreeCrossFadeLength(InstanceObject); }
            set { Internal_SetTreeCrossFadeLength(InstanceObject, value); m_TreeCrossFadeLength = value; }
        }
        public int treeMaximumFullLODCount
        {
            get { return Internal_GetTreeMaximumFullLODCount(InstanceObject); }
            set { m_TreeMaximumFullLODCount = value; Internal_SetTreeMaximumFullLODCount(InstanceObject, value); }
        }
        public float detailObjectDistance
        {
            get { return Internal_GetDetailObjectDistance(InstanceObject); }
            set { Internal_SetDetailObjectDistance(InstanceObject, value); m_DetailObjectDistance = value; }
        }
        public float detailObjectDensity
        {
            get { return Internal_GetDetailObjectDensity(InstanceObject); }
            set { Internal_SetDetailObjectDensity(InstanceObject, value); m_DetailObjectDensity = Internal_GetDetailObjectDensity(InstanceObject); }
        }
        public float heightmapPixelError
        {
            get { return Internal_GetHeightmapPixelError(InstanceObject); }
            set { Internal_SetHeightmapPixelError(InstanceObject, value); m_HeightmapPixelError = value; }
        }
        public int heightmapMaximumLOD
        {
            get { return Internal_GetHeightmapMaximumLOD(InstanceObject); }
            set { m_HeightmapMaximumLOD = value; Internal_SetHeightmapMaximumLOD(InstanceObject, value); }
        }
        public float basemapDistance
        {
            get { return Internal_GetBasemapDistance(InstanceObject); }
            set { Internal_SetBasemapDistance(InstanceObject, value); m_BasemapDistance = value; }
        }
        public int lightmapIndex
        {
            get { return Internal_GetLightmapIndex(InstanceObject); }
            set { m_LightmapIndex = value; Internal_SetLightmapIndex(InstanceObject, value); }
        }
        public int lightmapSize
        {
            get { return Internal_GetLightmapSize(InstanceObject); }
            set { m_LightmapSize = value; Internal_SetLightmapSize(InstanceObject, value); }
        }
        public bool castShadows
        {
            get { return Internal_GetCastShadows(InstanceObject); }
            set { m_CastShadows = value; Internal_SetCastShadows(InstanceObject, value); }
        }
        public Material materialTemplate
        {
            get { return Internal_GetMaterialTemplate(InstanceObject); }
            set { m_MaterialTemplate = value; Internal_SetMaterialTemplate(InstanceObject, value); }
        }
        public bool drawTreesAndFoliage
        {
            get { return Internal_GetDrawTreesAndFoliage(InstanceObject); }
            set { m_DrawTreesAndFoliage = value; Internal_SetDrawTreesAndFoliage(InstanceObject, value); }
        }
        public bool collectDetailPatches
        {
            get { return Internal_GetCollectDetailPatches(InstanceObject); }
            set { Internal_SetCollectDetailPatches(InstanceObject, value); }
        }
        public TerrainRenderFlags editorRenderFlags
        {
            get { return (TerrainRenderFlags)GetEditorRenderFlags(InstanceObject); }
            set { SetEditorRenderFlags(InstanceObject, (int)value); }
        }

        // The height at the world position's x and z, above the terrain's base.
        public float SampleHeight(Vector3 worldPosition) { return INTERNAL_CALL_Internal_SampleHeight(InstanceObject, ref worldPosition); }
        public void ApplyDelayedHeightmapModification() { Internal_ApplyDelayedHeightmapModification(InstanceObject); }
        public void AddTreeInstance(TreeInstance instance) { INTERNAL_CALL_Internal_AddTreeInstance(InstanceObject, ref instance); }
        public void RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            INTERNAL_CALL_Internal_RemoveTrees(InstanceObject, ref position, radius, prototypeIndex);
        }
        public void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom)
        {
            Internal_SetNeighbors(InstanceObject, left != null ? left.InstanceObject : IntPtr.Zero,
                                  top != null ? top.InstanceObject : IntPtr.Zero,
                                  right != null ? right.InstanceObject : IntPtr.Zero,
                                  bottom != null ? bottom.InstanceObject : IntPtr.Zero);
        }
        public Vector3 GetPosition() { return Internal_GetPosition(InstanceObject); }
        public void Flush() { Internal_Flush(InstanceObject); }

        public static extern Terrain activeTerrain { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern Terrain[] activeTerrains { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern float Internal_GetTreeDistance(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetTreeDistance(IntPtr terrain, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern float Internal_GetTreeBillboardDistance(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetTreeBillboardDistance(IntPtr terrain, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern float Internal_GetTreeCrossFadeLength(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetTreeCrossFadeLength(IntPtr terrain, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern int Internal_GetTreeMaximumFullLODCount(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetTreeMaximumFullLODCount(IntPtr terrain, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern float Internal_GetDetailObjectDistance(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetDetailObjectDistance(IntPtr terrain, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern float Internal_GetDetailObjectDensity(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetDetailObjectDensity(IntPtr terrain, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern float Internal_GetHeightmapPixelError(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetHeightmapPixelError(IntPtr terrain, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern int Internal_GetHeightmapMaximumLOD(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetHeightmapMaximumLOD(IntPtr terrain, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern float Internal_GetBasemapDistance(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetBasemapDistance(IntPtr terrain, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern int Internal_GetLightmapIndex(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetLightmapIndex(IntPtr terrain, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern int Internal_GetLightmapSize(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetLightmapSize(IntPtr terrain, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_GetCastShadows(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetCastShadows(IntPtr terrain, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_GetDrawTreesAndFoliage(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetDrawTreesAndFoliage(IntPtr terrain, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_GetCollectDetailPatches(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetCollectDetailPatches(IntPtr terrain, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern int GetEditorRenderFlags(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetEditorRenderFlags(IntPtr terrain, int flags);
        [MethodImpl(MethodImplOptions.InternalCall)] extern IntPtr Construct();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void MakeSureObjectIsAlive();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_OnEnable(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_OnDisable(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern TerrainData Internal_GetTerrainData(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetTerrainData(IntPtr terrain, TerrainData data);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Material Internal_GetMaterialTemplate(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetMaterialTemplate(IntPtr terrain, Material material);
        [MethodImpl(MethodImplOptions.InternalCall)] extern float INTERNAL_CALL_Internal_SampleHeight(IntPtr terrain, ref Vector3 worldPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_ApplyDelayedHeightmapModification(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Internal_AddTreeInstance(IntPtr terrain, ref TreeInstance instance);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Internal_RemoveTrees(IntPtr terrain, ref Vector2 position, float radius, int prototypeIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetNeighbors(IntPtr terrain, IntPtr left, IntPtr top, IntPtr right, IntPtr bottom);
        Vector3 Internal_GetPosition(IntPtr terrain)
        {
            Vector3 value;
            Internal_GetPosition(terrain, out value);
            return value;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_GetPosition(IntPtr terrain, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Flush(IntPtr terrain);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_OnTerrainChanged(IntPtr terrain, int flags);
    }

    // The component of tree prefabs that hands the wind to their renderer.
    public sealed class Tree : Component
    {
        public extern Object data { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}

// Probes of the terrain bindings, called as game scripts call them. The
// engine half of a terrain comes from the native test; the probes reach the
// component's internal calls through reflection on a bare Terrain object.
using System;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Runtime.Serialization;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static object Call(string name, params object[] arguments)
        {
            MethodInfo method = typeof(Terrain).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic);
            return method.Invoke(FormatterServices.GetUninitializedObject(typeof(Terrain)), arguments);
        }

        public static string TreeInstanceLayout()
        {
            return Marshal.SizeOf(typeof(TreeInstance)) + "," + Marshal.OffsetOf(typeof(TreeInstance), "color") + "," +
                   Marshal.OffsetOf(typeof(TreeInstance), "prototypeIndex");
        }

        // The density after each setting, through the component's calls.
        public static string DensitiesAfter(IntPtr terrain)
        {
            string seen = "";
            foreach (float density in new float[] { -1.0f, 1.5f, 0.25f })
            {
                Call("Internal_SetDetailObjectDensity", terrain, density);
                seen += (seen.Length > 0 ? "," : "") + Call("Internal_GetDetailObjectDensity", terrain);
            }
            return seen;
        }

        public static string SetTerrainDataNull(IntPtr terrain)
        {
            Call("Internal_SetTerrainData", terrain, null);
            return Call("Internal_GetTerrainData", terrain) == null ? "null" : "set";
        }

        public static string ActiveTerrains()
        {
            Terrain[] all = Terrain.activeTerrains;
            return all == null ? "null" : all.Length + "," + (Terrain.activeTerrain == null ? "none" : "one");
        }

        public static string ActiveTerrainOnOtherThread()
        {
            string outcome = null;
            Thread thread = new Thread(() => outcome = ProbeOutcome.Of(() => { Terrain t = Terrain.activeTerrain; }));
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string TreeDistanceOnOtherThread(IntPtr terrain)
        {
            string outcome = null;
            Thread thread = new Thread(() => outcome = ProbeOutcome.Of(() => Call("Internal_GetTreeDistance", terrain)));
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string ConstructWithoutBehaviour()
        {
            return ProbeOutcome.Of(() => Call("Construct"));
        }

        // ---- TerrainData

        public static string HeightsRoundTrip()
        {
            TerrainData data = new TerrainData();
            float[,] heights = new float[3, 4];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    heights[r, c] = (r * 4 + c) / 16.0f;
            data.SetHeights(5, 7, heights);
            float[,] back = data.GetHeights(5, 7, 4, 3);
            string seen = data.heightmapWidth + "x" + data.heightmapHeight + ":" + back.GetLength(0) + "," + back.GetLength(1);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    if (Math.Abs(back[r, c] - heights[r, c]) > 1e-4f)
                        seen += " differs at " + r + "," + c;
            seen += "|" + (data.GetHeight(5 + 3, 7 + 2) > 0 ? "sample" : "none");
            return seen;
        }

        public static string HeightRectangles()
        {
            TerrainData data = new TerrainData();
            int w = data.heightmapWidth;
            return ProbeOutcome.Of(() => data.GetHeights(0, 0, w, data.heightmapHeight)) + "|" +
                   ProbeOutcome.Of(() => data.GetHeights(1, 0, w, 1)) + "|" +
                   ProbeOutcome.Of(() => data.GetHeights(0, 0, -2, 1)) + "|" +
                   ProbeOutcome.Of(() => data.GetDetailLayer(0, 0, -1, 1, 0));
        }

        public static string AlphamapShapes()
        {
            TerrainData data = new TerrainData();
            SplatPrototype layer = new SplatPrototype();
            data.splatPrototypes = new SplatPrototype[] { layer, layer };
            float[,,] empty = data.GetAlphamaps(0, 0, 0, 3);
            float[,,] some = data.GetAlphamaps(1, 1, 2, 2);
            return empty.GetLength(0) + "," + empty.GetLength(1) + "," + empty.GetLength(2) + "|" + some[0, 0, 0] + "," +
                   some[0, 0, 1] + "|" + ProbeOutcome.Of(() => data.GetAlphamaps(-1, 0, 1, 1));
        }

        public static string DetailLayers()
        {
            TerrainData data = new TerrainData();
            string zero = data.GetSupportedLayers(0, 0, 8, 8).Length.ToString();
            DetailPrototype grass = new DetailPrototype();
            grass.minWidth = 0.5f;
            data.detailPrototypes = new DetailPrototype[] { grass };
            data.SetDetailResolution(1000, 16);
            string resolution = data.detailResolution + "," + data.detailResolutionPerPatch;
            int[,] values = new int[2, 2] { { 1, 2 }, { 3, 300 } };
            data.SetDetailLayer(0, 0, 1, values);
            data.SetDetailLayer(0, 0, 0, values);
            int[,] back = data.GetDetailLayer(0, 0, 2, 2, 0);
            return zero + "|" + resolution + "|" + back[0, 1] + "," + back[1, 1] + "|" + data.GetSupportedLayers(0, 0, 8, 8).Length +
                   "|" + data.detailPrototypes[0].minWidth;
        }

        // Sizes past what the stores hold raise and change nothing.
        public static string SizeRefusals()
        {
            TerrainData data = new TerrainData();
            data.heightmapResolution = 4368;
            string capped = data.heightmapResolution.ToString();
            string heights = ProbeOutcome.Of(() => data.heightmapResolution = 65537);
            data.SetDetailResolution(1024, 16);
            string details = ProbeOutcome.Of(() => data.SetDetailResolution(100000000, 1));
            return capped + "|" + heights + "|" + data.heightmapResolution + "|" + details + "|" + data.detailResolution + "," +
                   data.detailResolutionPerPatch;
        }

        // Settings beyond the wind zone's bounds raise and keep the old value;
        // large sane ones are taken.
        public static string WindZoneBounds()
        {
            GameObject go = new GameObject("Wind");
            WindZone zone = (WindZone)go.AddComponent(typeof(WindZone));
            string main = ProbeOutcome.Of(() => zone.windMain = float.MaxValue);
            string frequency = ProbeOutcome.Of(() => zone.windPulseFrequency = float.MaxValue);
            string radius = ProbeOutcome.Of(() => zone.radius = 1e10f);
            zone.windMain = 1e5f;
            zone.radius = 1e8f;
            TerrainData data = new TerrainData();
            string strength = ProbeOutcome.Of(() => data.wavingGrassStrength = 3e38f);
            data.wavingGrassSpeed = 3e38f; // reaches the shader as it is, integrates nothing
            string result = main + "|" + frequency + "|" + radius + "|" + zone.windMain + "," + zone.radius + "," + zone.windPulseFrequency +
                            "|" + strength + "|" + data.wavingGrassStrength;
            TovixEngine.Object.DestroyImmediate(go);
            return result;
        }

        public static string PrototypeLists()
        {
            TerrainData data = new TerrainData();
            data.detailPrototypes = new DetailPrototype[] { new DetailPrototype(), new DetailPrototype() };
            string nullElement = ProbeOutcome.Of(() => data.detailPrototypes = new DetailPrototype[] { new DetailPrototype(), null });
            string kept = data.detailPrototypes.Length.ToString();
            data.detailPrototypes = null;
            TreePrototype tree = new TreePrototype();
            tree.bendFactor = 3;
            data.treePrototypes = new TreePrototype[] { tree };
            string nullTrees = ProbeOutcome.Of(() => data.treeInstances = null);
            return nullElement + "|" + kept + "|" + data.detailPrototypes.Length + "|" + data.treePrototypes[0].bendFactor + "|" +
                   nullTrees + "|" + data.treeInstances.Length;
        }

        public static void SetTerrainLightmapIndex(Terrain terrain, int index) { terrain.lightmapIndex = index; }

        // "<engine half's index>,<stored field>": a level saved after the shift keeps it.
        public static string TerrainLightmapIndex(Terrain terrain)
        {
            FieldInfo stored = typeof(Terrain).GetField("m_LightmapIndex", BindingFlags.Instance | BindingFlags.NonPublic);
            return terrain.lightmapIndex + "," + stored.GetValue(terrain);
        }
    }
}

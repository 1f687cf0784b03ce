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
    }
}

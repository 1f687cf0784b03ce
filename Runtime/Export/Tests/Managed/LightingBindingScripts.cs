// Scripts of the settings binding tests: flares, projectors, skyboxes,
// lightmaps, light probes, plane utilities and gizmos, and the sizes of the
// records that cross to the engine.
using System;
using System.Reflection;
using System.Runtime.InteropServices;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        // ---- LensFlare, Projector, Skybox

        public static string SetFlareValues(LensFlare flare, float brightness, float fadeSpeed)
        {
            return Outcome(() =>
            {
                flare.brightness = brightness;
                flare.fadeSpeed = fadeSpeed;
                flare.color = C(3f, -1f, 0.5f, 0f);
            }) + "|" + (flare == null ? "" : F(flare.brightness) + "|" + F(flare.fadeSpeed) + "|" + F(flare.color));
        }

        public static string SetFlareAsset(LensFlare flare, Flare asset)
        {
            flare.flare = asset;
            return flare.flare == null ? "null" : flare.flare.GetInstanceID().ToString();
        }

        public static string ProjectorRoundTrip(Projector projector, Material material)
        {
            projector.nearClipPlane = 0f;
            projector.farClipPlane = -1f;
            projector.fieldOfView = 0f;
            projector.aspectRatio = -2f;
            projector.orthographic = true;
            projector.orthographicSize = -3f;
            projector.ignoreLayers = -1;
            projector.material = material;
            return F(projector.nearClipPlane) + "|" + F(projector.farClipPlane) + "|" + F(projector.fieldOfView) + "|" +
                   F(projector.aspectRatio) + "|" + projector.orthographic + "|" + F(projector.orthographicSize) + "|" +
                   projector.ignoreLayers + "|" + (projector.material == null ? "null" : projector.material.GetInstanceID().ToString());
        }

        public static string SetSkyboxMaterial(Skybox skybox, Material material)
        {
            string outcome = Outcome(() => skybox.material = material);
            return outcome != "ok" ? outcome : (skybox.material == null ? "null" : skybox.material.GetInstanceID().ToString());
        }

        // ---- LightmapSettings

        static string Describe(LightmapData[] lightmaps)
        {
            string text = lightmaps.Length.ToString();
            foreach (LightmapData data in lightmaps)
                text += " " + (data.lightmap == null ? 0 : data.lightmap.GetInstanceID()) + "/" +
                        (data.indirectLightmap == null ? 0 : data.indirectLightmap.GetInstanceID());
            return text;
        }

        public static string ReadLightmapsTwice()
        {
            LightmapData[] first = LightmapSettings.lightmaps, second = LightmapSettings.lightmaps;
            bool shared = first == second;
            for (int i = 0; i < first.Length; ++i)
                shared |= first[i] == second[i] || first[i].lightmap != second[i].lightmap;
            return Describe(first) + "|" + (shared ? "shared" : "new");
        }

        // Sets count sets of (a, b), (c, d); the set at nullElement is left
        // null, and a count of -1 sets no array at all.
        public static string SetLightmaps(Texture2D a, Texture2D b, Texture2D c, Texture2D d, int count, int nullElement)
        {
            LightmapData[] lightmaps = count < 0 ? null : new LightmapData[count];
            Texture2D[] textures = { a, b, c, d };
            for (int i = 0; i < count; ++i)
            {
                if (i == nullElement)
                    continue;
                lightmaps[i] = new LightmapData();
                lightmaps[i].lightmap = textures[(2 * i) % 4];
                lightmaps[i].indirectLightmap = textures[(2 * i + 1) % 4];
            }
            string outcome = Outcome(() => LightmapSettings.lightmaps = lightmaps);
            return outcome + "|" + Describe(LightmapSettings.lightmaps);
        }

        public static string SetLightmapsMode(int mode)
        {
            string outcome = Outcome(() => LightmapSettings.lightmapsMode = (LightmapsMode)mode);
            return outcome + "|" + (int)LightmapSettings.lightmapsMode;
        }

        public static string SetBakedColorSpace(int space)
        {
            LightmapSettings.bakedColorSpace = (ColorSpace)space;
            return ((int)LightmapSettings.bakedColorSpace).ToString();
        }

        public static string SetLightProbes(LightProbes probes)
        {
            LightmapSettings.lightProbes = probes;
            return LightmapSettings.lightProbes == null ? "null" : LightmapSettings.lightProbes.GetInstanceID().ToString();
        }

        // ---- LightProbes

        public static string ProbeArrays(LightProbes probes)
        {
            string text = probes.count + "|" + probes.cellCount + "|" + probes.coefficients.Length + "|";
            foreach (Vector3 p in probes.positions)
                text += F(p) + " ";
            return text.Trim();
        }

        public static string SetProbeCoefficients(LightProbes probes, int length, float first)
        {
            float[] coefficients = length < 0 ? null : new float[length];
            if (length > 0)
                coefficients[0] = first;
            string outcome = Outcome(() => probes.coefficients = coefficients);
            float[] back = probes == null ? new float[0] : probes.coefficients;
            return outcome + "|" + (back.Length > 0 ? F(back[0]) : "-");
        }

        public static string InterpolatedProbe(LightProbes probes, Vector3 position, Renderer renderer, int length)
        {
            float[] coefficients = new float[length];
            for (int i = 0; i < length; ++i)
                coefficients[i] = -7f;
            string outcome = Outcome(() => probes.GetInterpolatedLightProbe(position, renderer, coefficients));
            return outcome + "|" + (length > 0 ? F(coefficients[0]) + "," + F(coefficients[length - 1]) : "");
        }

        // ---- GeometryUtility

        // Extracts into an array of the given length filled with planes of
        // distance 99; reports the outcome and every plane.
        public static string ExtractPlanes(Matrix4x4 matrix, int length)
        {
            Plane[] planes = new Plane[length];
            for (int i = 0; i < length; ++i)
                planes[i] = new Plane(V(0f, 0f, 0f), 99f);
            MethodInfo extract = typeof(GeometryUtility).GetMethod("Internal_ExtractPlanes", BindingFlags.NonPublic | BindingFlags.Static);
            string outcome = Outcome(() =>
            {
                try
                {
                    extract.Invoke(null, new object[] { planes, matrix });
                }
                catch (TargetInvocationException e)
                {
                    throw e.InnerException;
                }
            });
            foreach (Plane plane in planes)
                outcome += "|" + F(plane.normal) + "," + F(plane.distance);
            return outcome;
        }

        public static bool PlanesContainBox(Plane[] planes, Bounds bounds) { return GeometryUtility.TestPlanesAABB(planes, bounds); }

        public static Plane[] FrustumPlanes(Matrix4x4 matrix) { return GeometryUtility.CalculateFrustumPlanes(matrix); }

        public static bool NoPlanesContainBox(Bounds bounds)
        {
            return GeometryUtility.TestPlanesAABB(new Plane[0], bounds) && GeometryUtility.TestPlanesAABB(null, bounds);
        }

        // ---- Gizmos, LightProbeGroup

        public static string GizmosReadBack()
        {
            Gizmos.color = C(1f, 0f, 0f, 0.5f);
            Matrix4x4 scale = new Matrix4x4();
            scale.m00 = 2f; scale.m11 = 3f; scale.m22 = 4f; scale.m33 = 1f;
            Gizmos.matrix = scale;
            Gizmos.DrawLine(V(0, 0, 0), V(1, 1, 1));
            Gizmos.DrawWireSphere(V(0, 0, 0), -1f);
            Gizmos.DrawSphere(V(0, 0, 0), float.NaN);
            Gizmos.DrawWireCube(V(0, 0, 0), V(-1, 0, 1));
            Gizmos.DrawCube(V(0, 0, 0), V(1, 1, 1));
            Gizmos.DrawIcon(V(0, 0, 0), null, false);
            Gizmos.DrawGUITexture(new Rect(), null, -1, -1, -1, -1, null);
            Gizmos.DrawFrustum(V(0, 0, 0), 400f, -1f, 5f, 0f);
            Matrix4x4 m = Gizmos.matrix;
            return F(Gizmos.color) + "|" + F(m.m00) + "," + F(m.m11) + "," + F(m.m22) + "," + F(m.m33) + "," + F(m.m01) + "," + F(m.m30);
        }

        public static int ProbeGroupPositions(LightProbeGroup group)
        {
            group.probePositions = new Vector3[] { V(1, 2, 3) };
            return group.probePositions.Length;
        }

        // ---- Record sizes

        public static string RecordSizes()
        {
            return Marshal.SizeOf(typeof(Resolution)) + " " + Marshal.SizeOf(typeof(Plane)) + " " + Marshal.SizeOf(typeof(Color)) + " " +
                   Marshal.SizeOf(typeof(Vector3)) + " " + Marshal.SizeOf(typeof(Matrix4x4)) + " " + Marshal.SizeOf(typeof(Bounds)) + " " +
                   Marshal.SizeOf(typeof(Rect)) + " " + 2 * IntPtr.Size;
        }
    }
}

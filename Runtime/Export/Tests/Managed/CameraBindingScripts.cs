// Probes of the camera bindings, called as game scripts call them.
using System;
using System.Reflection;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        // Every plain member set, then read back, one field per entry.
        public static string CameraMembers(Camera c)
        {
            c.fieldOfView = -5f;
            c.nearClipPlane = 0.5f;
            c.farClipPlane = 50f;
            c.orthographicSize = 3f;
            c.orthographic = true;
            c.depth = 2f;
            c.aspect = 2f;
            c.cullingMask = 0x55;
            c.eventMask = -1;
            c.clearFlags = CameraClearFlags.SolidColor;
            c.renderingPath = RenderingPath.UsePlayerSettings;
            c.transparencySortMode = TransparencySortMode.Orthographic;
            c.stereoSeparation = 0.25f;
            c.stereoConvergence = 7f;
            c.useOcclusionCulling = false;
            c.layerCullSpherical = true;
            c.depthTextureMode = DepthTextureMode.Depth | DepthTextureMode.DepthNormals;
            c.clearStencilAfterLightingPass = true;
            Color color = new Color { r = 0.25f, g = 0.5f, b = 0.75f, a = 1f };
            c.backgroundColor = color;
            Rect rect = new Rect { m_XMin = 0.1f, m_YMin = 0.2f, m_Width = 0.5f, m_Height = 0.6f };
            c.rect = rect;
            return F(c.fieldOfView) + "|" + F(c.nearClipPlane) + "|" + F(c.farClipPlane) + "|" + F(c.orthographicSize) + "|" +
                   c.orthographic + "|" + F(c.depth) + "|" + F(c.aspect) + "|" + c.cullingMask + "|" + c.eventMask + "|" +
                   c.clearFlags + "|" + c.renderingPath + "|" + c.transparencySortMode + "|" + F(c.stereoSeparation) + "|" +
                   F(c.stereoConvergence) + "|" + c.useOcclusionCulling + "|" + c.layerCullSpherical + "|" + (int)c.depthTextureMode +
                   "|" + c.clearStencilAfterLightingPass + "|" + F(c.backgroundColor.b) + "|" + F(c.rect.m_YMin) + "," + F(c.rect.m_Height);
        }

        // length -1 passes null.
        public static string SetLayerCullDistances(Camera c, int length)
        {
            float[] distances = length < 0 ? null : new float[length];
            for (int i = 0; i < length; ++i)
                distances[i] = 10f + i;
            return FrameOutcome.Of(() => c.layerCullDistances = distances);
        }

        public static string LayerCullDistances(Camera c)
        {
            float[] d = c.layerCullDistances;
            return d.Length + "|" + FrameOutcome.F(d[0]) + "|" + FrameOutcome.F(d[31]);
        }

        public static Camera[] AllCameras() { return Camera.allCameras; }
        public static int AllCamerasCount() { return Camera.allCamerasCount; }

        // length -1 passes null; the array starts full of the sentinel. Gives
        // the count, then per element c<i> (allCameras[i]), s (sentinel) or n.
        public static string FillCameras(int length, Camera sentinel)
        {
            Camera[] array = length < 0 ? null : new Camera[length];
            for (int i = 0; i < length; ++i)
                array[i] = sentinel;
            int count = 0;
            string outcome = FrameOutcome.Of(() => count = Camera.GetAllCameras(array));
            if (outcome != "ok")
                return outcome + (array == null ? "" : "|" + Elements(array, sentinel));
            return count + "|" + Elements(array, sentinel);
        }

        static string Elements(Camera[] array, Camera sentinel)
        {
            Camera[] all = Camera.allCameras;
            string text = "";
            foreach (Camera c in array)
            {
                object o = c;
                text += o == null ? "n" : ReferenceEquals(c, sentinel) ? "s" : "c" + Array.IndexOf(all, c);
            }
            return text;
        }

        public static string SetTargetBufferCount(Camera c, int count)
        {
            return FrameOutcome.Of(() => c.SetTargetBuffers(new RenderBuffer[count], new RenderBuffer()));
        }

        // The rays through (x, y) at depths 0 and 100, screen then viewport.
        public static string Rays(Camera c, float x, float y)
        {
            string text = "";
            foreach (float z in new float[] { 0f, 100f })
            {
                Vector3 p = new Vector3 { x = x, y = y, z = z };
                Ray screen = c.ScreenPointToRay(p), viewport = c.ViewportPointToRay(p);
                text += FrameOutcome.V(screen.m_Origin) + ">" + FrameOutcome.V(screen.m_Direction) + "|" +
                        FrameOutcome.V(viewport.m_Origin) + ">" + FrameOutcome.V(viewport.m_Direction) + ";";
            }
            return text;
        }

        public static Camera SetupCurrentThenCurrent(Camera c)
        {
            Camera.SetupCurrent(c);
            return Camera.current;
        }

        static object CallHidden(Camera c, string name, params object[] arguments)
        {
            MethodInfo method = typeof(Camera).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic);
            try
            {
                return method.Invoke(c, arguments);
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException.GetType().FullName + ": " + e.InnerException.Message;
            }
        }

        public static string IsFiltered(Camera c, GameObject go) { return CallHidden(c, "IsFiltered", go).ToString(); }
        public static string ScreenSizeOf(Camera c) { return CallHidden(c, "GetScreenWidth") + "x" + CallHidden(c, "GetScreenHeight"); }

        public static Matrix4x4 Oblique(Camera c, float x, float y, float z, float w)
        {
            return c.CalculateObliqueMatrix(new Vector4 { x = x, y = y, z = z, w = w });
        }

        public static string FieldOfViewOf(Camera c)
        {
            float fov = 0f;
            string outcome = FrameOutcome.Of(() => fov = c.fieldOfView);
            return outcome == "ok" ? FrameOutcome.F(fov) : outcome;
        }

        // Bad arguments that only log, on a camera that may be gone.
        public static string LoggedArguments(Camera c)
        {
            bool toCubemap = true, toTexture = true;
            string copy = FrameOutcome.Of(() => c.CopyFrom(null));
            string cube = FrameOutcome.Of(() => toCubemap = c.RenderToCubemap((Cubemap)null));
            string texture = FrameOutcome.Of(() => toTexture = c.RenderToCubemap((RenderTexture)null));
            return copy + "|" + cube + "," + toCubemap + "|" + texture + "," + toTexture;
        }

        public static string CameraOnOtherThread(Camera c)
        {
            string outcome = null;
            Thread thread = new Thread(() => outcome = FrameOutcome.Of(() => c.fieldOfView = 1f));
            thread.Start();
            thread.Join();
            return outcome;
        }

        public static string HdrAfterSet(Camera c)
        {
            c.hdr = true;
            return c.hdr.ToString();
        }

        public static Camera MainCamera() { return Camera.main; }

        public static void SetMatrices(Camera c, Matrix4x4 view, Matrix4x4 projection)
        {
            c.worldToCameraMatrix = view;
            c.projectionMatrix = projection;
        }

        public static void ResetMatrices(Camera c)
        {
            c.ResetWorldToCameraMatrix();
            c.ResetProjectionMatrix();
        }

        // Set, read back, then back to the screen.
        public static string TargetTextureRoundTrip(Camera c, RenderTexture texture)
        {
            c.targetTexture = texture;
            bool same = ReferenceEquals(c.targetTexture, texture);
            c.targetTexture = null;
            return same + "|" + ((object)c.targetTexture == null);
        }

        public static void RenderCamera(Camera c) { c.Render(); }
        public static void RenderCameraDontRestore(Camera c) { c.RenderDontRestore(); }
    }
}

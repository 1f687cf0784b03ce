// Probes of the drawing calls as scripts make them: property blocks, direct
// drawing, GL immediate mode and static batching.
using System;
using System.Reflection;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        static Vector3 V3(float x, float y, float z) { Vector3 v = new Vector3(); v.x = x; v.y = y; v.z = z; return v; }
        static Vector2 V2(float x, float y) { Vector2 v = new Vector2(); v.x = x; v.y = y; return v; }
        static Vector4 V4(float x, float y, float z, float w) { Vector4 v = new Vector4(); v.x = x; v.y = y; v.z = z; v.w = w; return v; }
        static Color C(float r, float g, float b, float a) { Color c = new Color(); c.r = r; c.g = g; c.b = b; c.a = a; return c; }
        static Quaternion Identity() { Quaternion q = new Quaternion(); q.w = 1; return q; }
        static string F(float value) { return value.ToString("0.###", System.Globalization.CultureInfo.InvariantCulture); }
        static string V(Vector4 v) { return F(v.x) + "," + F(v.y) + "," + F(v.z) + "," + F(v.w); }
        static bool IsIdentity(Matrix4x4 m)
        {
            return m.m00 == 1 && m.m11 == 1 && m.m22 == 1 && m.m33 == 1 && m.m01 == 0 && m.m10 == 0 && m.m03 == 0 && m.m30 == 0 &&
                   m.m23 == 0 && m.m32 == 0 && m.m02 == 0 && m.m20 == 0 && m.m12 == 0 && m.m21 == 0 && m.m13 == 0 && m.m31 == 0;
        }
        static object CallHidden(Type type, object target, string name, params object[] arguments)
        {
            BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Public | (target == null ? BindingFlags.Static : BindingFlags.Instance);
            try
            {
                return type.GetMethod(name, flags).Invoke(target, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        // ---- Property blocks

        public static MaterialPropertyBlock AddTwiceSetTwice()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddFloat("_Added", 1);
            block.AddFloat("_Added", 2);
            block.SetFloat("_Set", 3);
            block.SetFloat("_Set", 4);
            return block;
        }

        // A colour through SetColor, AddColor and Shader.SetGlobalColor on a block holding
        // _C = (1, 2, 3, 4): "set outcome|add outcome|global outcome|entries named _C|_C".
        public static string BlockColour(float r, float g, float b, float a)
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetColor("_C", C(1, 2, 3, 4));
            Color colour = C(r, g, b, a);
            string set = ProbeOutcome.Of(() => block.SetColor("_C", colour));
            string add = ProbeOutcome.Of(() => block.AddColor("_C", colour));
            string global = ProbeOutcome.Of(() => Shader.SetGlobalColor("_GlobalBlockColour", colour));
            return set + "|" + add + "|" + global + "|" + V(block.GetVector("_C"));
        }

        static string BlockGetters(MaterialPropertyBlock block)
        {
            return F(block.GetFloat("_F")) + "|" + V(block.GetVector("_V")) + "|" + IsIdentity(block.GetMatrix("_M")) + "|" +
                   (block.GetTexture("_T") == null ? "null" : "texture");
        }

        // The getters before anything is set, with values, and after Clear.
        public static string BlockGettersSetAndCleared(Texture texture)
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            string before = BlockGetters(block);
            block.SetFloat("_F", 2.5f);
            block.SetVector("_V", V4(1, 2, 3, 4));
            Matrix4x4 m = new Matrix4x4();
            m.m00 = 2; m.m11 = 1; m.m22 = 1; m.m33 = 1;
            block.SetMatrix("_M", m);
            block.SetTexture("_T", texture);
            string set = BlockGetters(block);
            block.Clear();
            return before + "~" + set + "~" + BlockGetters(block);
        }

        public static MaterialPropertyBlock BlockWithTexture(Texture texture)
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetTexture("_T", texture);
            return block;
        }
        public static bool BlockTextureIsNull(MaterialPropertyBlock block) { return block.GetTexture("_T") == null; }

        // Disposed twice (once on another thread, as the finaliser does), then used.
        public static string BlockDisposedTwiceThenUsed()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat("_F", 1);
            string onOtherThread = null;
            Thread thread = new Thread(() => { onOtherThread = ProbeOutcome.Of(() => CallHidden(typeof(MaterialPropertyBlock), block, "DestroyBlock")); });
            thread.Start();
            thread.Join();
            string second = ProbeOutcome.Of(() => CallHidden(typeof(MaterialPropertyBlock), block, "DestroyBlock"));
            return onOtherThread + "|" + second + "|" + ProbeOutcome.Of(() => block.GetFloat("_F")) + "|" + ProbeOutcome.Of(() => block.SetFloat("_F", 2)) +
                   "|" + ProbeOutcome.Of(() => block.SetTexture("_T", null)) + "|" + ProbeOutcome.Of(() => block.Clear());
        }

        // A block made again over its record starts empty.
        public static string BlockInitAgain()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat("_F", 1);
            CallHidden(typeof(MaterialPropertyBlock), block, "InitBlock");
            return F(block.GetFloat("_F"));
        }

        public static void BlockReInit(MaterialPropertyBlock block) { CallHidden(typeof(MaterialPropertyBlock), block, "InitBlock"); }

        public static string BlockNullTextures()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            return ProbeOutcome.Of(() => block.SetTexture("_T", null)) + "|" + ProbeOutcome.Of(() => block.AddTexture("_T", null)) + "|" +
                   (block.GetTexture("_T") == null);
        }

        public static string BlockOnOtherThread()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            string outcome = null;
            Thread thread = new Thread(() => { outcome = ProbeOutcome.Of(() => block.SetFloat(7, 1)); });
            thread.Start();
            thread.Join();
            return outcome;
        }

        // ---- Immediate drawing with the script's pass

        // Two triangles over the lower-left half of the unit square, drawn in
        // the unit square's ortho projection.
        public static Mesh LowerLeftTriangle()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0) };
            mesh.triangles = new int[] { 0, 1, 2 };
            return mesh;
        }

        // Three quads side by side, one per sub-mesh: x 0..1/3, 1/3..2/3, 2/3..1.
        public static Mesh ThreeColumns()
        {
            Mesh mesh = new Mesh();
            Vector3[] vertices = new Vector3[12];
            for (int i = 0; i < 3; ++i)
            {
                float x0 = i / 3.0f, x1 = (i + 1) / 3.0f;
                vertices[i * 4 + 0] = V3(x0, 0, 0);
                vertices[i * 4 + 1] = V3(x1, 0, 0);
                vertices[i * 4 + 2] = V3(x1, 1, 0);
                vertices[i * 4 + 3] = V3(x0, 1, 0);
            }
            mesh.vertices = vertices;
            mesh.subMeshCount = 3;
            for (int i = 0; i < 3; ++i)
                mesh.SetTriangles(new int[] { i * 4, i * 4 + 1, i * 4 + 2, i * 4, i * 4 + 2, i * 4 + 3 }, i);
            return mesh;
        }

        public static Material MaterialFromText(string text) { return new Material(text); }

        // The pass, the unit square's projection, then the mesh at once.
        public static string DrawNow(Material material, Mesh mesh, int subMesh)
        {
            bool set = material.SetPass(0);
            GL.LoadOrtho();
            string drawn = ProbeOutcome.Of(() => Graphics.DrawMeshNow(mesh, V3(0, 0, 0), Identity(), subMesh));
            return set + "|" + drawn;
        }
        public static string DrawNowWithMatrix(Material material, Mesh mesh)
        {
            bool set = material.SetPass(0);
            GL.LoadOrtho();
            Matrix4x4 identity = new Matrix4x4();
            identity.m00 = identity.m11 = identity.m22 = identity.m33 = 1;
            return set + "|" + ProbeOutcome.Of(() => Graphics.DrawMeshNow(mesh, identity));
        }

        public static string DrawWithCurrentPass(Mesh mesh)
        {
            GL.LoadOrtho();
            return ProbeOutcome.Of(() => Graphics.DrawMeshNow(mesh, V3(0, 0, 0), Identity()));
        }

        // The same triangle in GL immediate mode.
        public static string DrawImmediateTriangle(Material material)
        {
            bool set = material.SetPass(0);
            GL.PushMatrix();
            GL.LoadOrtho();
            GL.Begin(GL.TRIANGLES);
            GL.Vertex3(0, 0, 0);
            GL.Vertex3(1, 0, 0);
            GL.Vertex3(0, 1, 0);
            GL.End();
            GL.PopMatrix();
            return set.ToString();
        }

        // Each draw without a pass set, one outcome each.
        public static string DrawsWithoutPass(Mesh mesh, Mesh destroyed, Renderer renderer)
        {
            return ProbeOutcome.Of(() => Graphics.DrawMeshNow(null, V3(0, 0, 0), Identity())) + "|" +
                   ProbeOutcome.Of(() => Graphics.DrawMeshNow(destroyed, V3(0, 0, 0), Identity())) + "|" +
                   ProbeOutcome.Of(() => Graphics.DrawMeshNow(mesh, new Matrix4x4())) + "|" + ProbeOutcome.Of(() => renderer.Render(0));
        }

        // With a pass set: a missing mesh raises.
        public static string DrawMissingMeshWithPass(Material material)
        {
            material.SetPass(0);
            return ProbeOutcome.Of(() => Graphics.DrawMeshNow(null, V3(0, 0, 0), Identity()));
        }

        public static string BeginModes(int mode)
        {
            return ProbeOutcome.Of(() => { GL.Begin(mode); GL.End(); });
        }

        public static string ImmediateCalls()
        {
            GL.Begin(GL.QUADS);
            GL.Color(C(1, 0.5f, 0, 1));
            GL.TexCoord(V3(1, 2, 3));
            GL.TexCoord2(4, 5);
            GL.MultiTexCoord(1, V3(6, 7, 8));
            GL.MultiTexCoord2(2, 9, 10);
            GL.Vertex(V3(1, 2, 3));
            GL.End();
            return "ok";
        }

        // ---- Matrices

        public static void SetView(Matrix4x4 m) { GL.modelview = m; }
        public static void PushIdentityPop() { GL.PushMatrix(); GL.LoadIdentity(); GL.PopMatrix(); }
        public static void Push(int count) { for (int i = 0; i < count; ++i) GL.PushMatrix(); }
        public static void Pop(int count) { for (int i = 0; i < count; ++i) GL.PopMatrix(); }
        public static void InvalidateState() { GL.InvalidateState(); }

        public static void Clear(bool depth, bool color) { GL.Clear(depth, color, C(0.25f, 0.5f, 0.75f, 1), 0.5f); }

        public static Matrix4x4 GPUProjection(Matrix4x4 projection, bool intoTexture) { return GL.GetGPUProjectionMatrix(projection, intoTexture); }

        public static void LoadPixelMatrix(bool fromCamera)
        {
            if (fromCamera)
                GL.LoadPixelMatrix();
            else
                GL.LoadPixelMatrix(0, 640, 0, 480);
        }

        // Calls whose missing objects are passed on: nothing happens, nothing is raised.
        public static string PassOnNulls()
        {
            return ProbeOutcome.Of(() => GL.ClearWithSkybox(false, null)) + "|" + ProbeOutcome.Of(() => GL.LoadPixelMatrix()) + "|" +
                   ProbeOutcome.Of(() => CallHidden(typeof(Graphics), null, "SetupVertexLights", new object[] { null })) + "|" +
                   ProbeOutcome.Of(() => CallHidden(typeof(Graphics), null, "SetupVertexLights", new object[] { new Light[2] })) + "|" +
                   ProbeOutcome.Of(() => Graphics.DrawProcedural(MeshTopology.Triangles, 3)) + "|" +
                   ProbeOutcome.Of(() => Graphics.DrawProceduralIndirect(MeshTopology.Triangles, null, 0));
        }

        public static string DeviceSwitches()
        {
            GL.wireframe = true;
            bool wire = GL.wireframe;
            GL.wireframe = false;
            GL.sRGBWrite = true;
            bool srgb = GL.sRGBWrite;
            GL.sRGBWrite = false;
            GL.SetRevertBackfacing(true);
            GL.SetRevertBackfacing(false);
            return wire + "," + GL.wireframe + "," + srgb + "," + GL.sRGBWrite;
        }

        // ---- Graphics targets, blits and queued meshes

        static FieldInfo BufferField(string name) { return typeof(RenderBuffer).GetField(name, BindingFlags.NonPublic | BindingFlags.Instance); }
        static RenderBuffer Buffer(int instanceID)
        {
            object buffer = new RenderBuffer();
            BufferField("m_RenderTextureInstanceID").SetValue(buffer, instanceID);
            return (RenderBuffer)buffer;
        }
        static int BufferID(RenderBuffer buffer) { return (int)BufferField("m_RenderTextureInstanceID").GetValue(buffer); }
        static bool HasSurface(RenderBuffer buffer) { return (IntPtr)BufferField("m_BufferPtr").GetValue(buffer) != IntPtr.Zero; }

        public static string SetTargetBuffers(int count, int colorID, int depthID)
        {
            RenderBuffer[] colors = count < 0 ? null : new RenderBuffer[count];
            for (int i = 0; i < count; ++i)
                colors[i] = Buffer(colorID);
            Graphics.SetRenderTarget(colors, Buffer(depthID));
            return BufferID(Graphics.activeColorBuffer).ToString();
        }
        public static string SetTargetBuffer(int colorID, int depthID)
        {
            Graphics.SetRenderTarget(Buffer(colorID), Buffer(depthID));
            RenderBuffer active = Graphics.activeColorBuffer;
            return BufferID(active) + "," + (HasSurface(active) ? "surface" : "null");
        }
        public static void SetTarget(RenderTexture rt) { Graphics.SetRenderTarget(rt); }
        public static void SetTargetFace(RenderTexture rt, int face) { Graphics.SetRenderTarget(rt, 0, face); }
        // Buffers taken, their texture released, another made: both forms of
        // SetRenderTarget, each followed by the active texture.
        public static string SetReleasedBuffers(RenderTexture rt, RenderTexture other)
        {
            RenderBuffer color = rt.colorBuffer, depth = rt.depthBuffer;
            rt.Release();
            other.Create();
            Graphics.SetRenderTarget(other);
            Graphics.SetRenderTarget(color, depth);
            string single = BufferID(Graphics.activeColorBuffer).ToString();
            Graphics.SetRenderTarget(new RenderBuffer[] { color }, depth);
            return single + "," + BufferID(Graphics.activeColorBuffer);
        }
        // A second colour buffer whose texture was destroyed since.
        public static string SetDestroyedSecondBuffer(RenderTexture rt, RenderTexture gone)
        {
            RenderBuffer first = rt.colorBuffer, second = gone.colorBuffer, depth = rt.depthBuffer;
            TovixEngine.Object.DestroyImmediate(gone);
            Graphics.SetRenderTarget(new RenderBuffer[] { first, second }, depth);
            return BufferID(Graphics.activeColorBuffer).ToString();
        }

        public static string Blits(Texture source, Material material, bool emptyOffsets)
        {
            string plain = ProbeOutcome.Of(() => Graphics.Blit(source, (RenderTexture)null, (Material)null));
            string multi = ProbeOutcome.Of(() => Graphics.BlitMultiTap(source, null, material, emptyOffsets ? new Vector2[0] : null));
            return plain + "|" + multi;
        }
        public static string BlitMultiTapNullMaterial(Texture source) { return ProbeOutcome.Of(() => Graphics.BlitMultiTap(source, null, null, V2(1, 0))); }

        public static void DrawTexture(Texture texture, Material material)
        {
            Rect rect = new Rect();
            rect.m_Width = 16;
            rect.m_Height = 16;
            Graphics.DrawTexture(rect, texture, material);
        }

        // The whole frame in pixels, the texture over all of it.
        public static void DrawTextureOverFrame(Texture texture, Material material)
        {
            GL.PushMatrix();
            GL.LoadPixelMatrix(0, 16, 0, 16);
            Rect rect = new Rect();
            rect.m_Width = 16;
            rect.m_Height = 16;
            Graphics.DrawTexture(rect, texture, material);
            GL.PopMatrix();
        }

        public static MaterialPropertyBlock QueueMeshWithBlock(Mesh mesh, Material material, Camera camera)
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.SetFloat("_Queued", 1);
            Graphics.DrawMesh(mesh, V3(1, 2, 3), Identity(), material, 5, camera, 0, block);
            block.SetFloat("_Queued", 2);
            return block;
        }

        public static string RandomWriteTargets()
        {
            Graphics.ClearRandomWriteTargets();
            Graphics.SetRandomWriteTarget(1, (RenderTexture)null);
            return ProbeOutcome.Of(() => Graphics.SetRandomWriteTarget(2, (ComputeBuffer)null));
        }

        // ---- Static batching (the native steps, as the batching code calls them)

        static Array Instances(string typeName, int count)
        {
            return Array.CreateInstance(typeof(StaticBatchingUtility).GetNestedType(typeName, BindingFlags.NonPublic), count);
        }
        static object Instance(string typeName, int meshID, int subMesh, int vertexOffset)
        {
            Type type = typeof(StaticBatchingUtility).GetNestedType(typeName, BindingFlags.NonPublic);
            object element = Activator.CreateInstance(type);
            Matrix4x4 identity = new Matrix4x4();
            identity.m00 = identity.m11 = identity.m22 = identity.m33 = 1;
            type.GetField("meshInstanceID").SetValue(element, meshID);
            type.GetField("transform").SetValue(element, identity);
            if (typeName == "MeshInstance")
                type.GetField("lightmapTilingOffset").SetValue(element, V4(1, 1, 0, 0));
            else
            {
                type.GetField("subMeshIndex").SetValue(element, subMesh);
                type.GetField("vertexOffset").SetValue(element, vertexOffset);
            }
            return element;
        }

        // Vertices of the sources, then one sub-mesh per source over them.
        public static Mesh CombineStatic(int[] meshIDs, int[] vertexOffsets, bool indices)
        {
            Array meshes = Instances("MeshInstance", meshIDs.Length);
            for (int i = 0; i < meshIDs.Length; ++i)
                meshes.SetValue(Instance("MeshInstance", meshIDs[i], 0, 0), i);
            Mesh combined = (Mesh)CallHidden(typeof(StaticBatchingUtility), null, "InternalCombineVertices", meshes, "Combined");
            if (indices)
            {
                Array subMeshes = Instances("SubMeshInstance", meshIDs.Length);
                for (int i = 0; i < meshIDs.Length; ++i)
                    subMeshes.SetValue(Instance("SubMeshInstance", meshIDs[i], 0, vertexOffsets[i]), i);
                CallHidden(typeof(StaticBatchingUtility), null, "InternalCombineIndices", subMeshes, combined);
            }
            return combined;
        }

        public static string CombineIndicesWithoutMesh()
        {
            return ProbeOutcome.Of(() => CallHidden(typeof(StaticBatchingUtility), null, "InternalCombineIndices", Instances("SubMeshInstance", 0), null));
        }
    }
}

// Scripts of the mesh, renderer, LOD, gradient and compute binding tests. Each
// probe does what a game script would and answers what it saw: "" when every
// check held, else one line per failed check (the log is checked natively).
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;
using TovixEngine;

namespace BindingTests
{
    public static class Probe
    {
        static readonly StringBuilder s_Failures = new StringBuilder();

        static void Check(bool condition, string what)
        {
            if (!condition)
                s_Failures.Append(what).Append('\n');
        }

        static string Result()
        {
            string text = s_Failures.ToString();
            s_Failures.Length = 0;
            return text;
        }

        static string F(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

        static string Join(int[] values)
        {
            if (values == null)
                return "null";
            string[] parts = new string[values.Length];
            for (int i = 0; i < values.Length; ++i)
                parts[i] = values[i].ToString(CultureInfo.InvariantCulture);
            return string.Join(" ", parts);
        }

        // "ok", or the exception's type and message.
        static string Outcome(Action action) { return ProbeOutcome.Of(action); }

        static Vector3 V3(float x, float y, float z) { Vector3 v; v.x = x; v.y = y; v.z = z; return v; }
        static Vector2 V2(float x, float y) { Vector2 v; v.x = x; v.y = y; return v; }
        static Vector4 V4(float x, float y, float z, float w) { Vector4 v; v.x = x; v.y = y; v.z = z; v.w = w; return v; }
        static Color C(float r, float g, float b, float a) { Color c; c.r = r; c.g = g; c.b = b; c.a = a; return c; }
        static Color32 C32(byte r, byte g, byte b, byte a) { Color32 c; c.r = r; c.g = g; c.b = b; c.a = a; return c; }

        static Vector3[] Triangle() { return new Vector3[] { V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0) }; }

        // ---- Mesh

        public static string NewMeshIsReadableAndEmpty()
        {
            Mesh mesh = new Mesh();
            Check(mesh.isReadable, "isReadable");
            Check((bool)typeof(Mesh).GetProperty("canAccess", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(mesh, null), "canAccess");
            Check(mesh.vertexCount == 0, "vertexCount");
            Check(mesh.subMeshCount == 1, "subMeshCount " + mesh.subMeshCount);
            Check(mesh.vertices.Length == 0 && mesh.normals.Length == 0 && mesh.tangents.Length == 0, "vertex channels");
            Check(mesh.uv.Length == 0 && mesh.uv2.Length == 0, "uv channels");
            Check(mesh.colors.Length == 0 && mesh.colors32.Length == 0, "colours");
            Check(mesh.triangles.Length == 0 && mesh.boneWeights.Length == 0 && mesh.bindposes.Length == 0, "indices and skin");
            Check(mesh.GetInstanceID() < 0, "made at run time");
            return Result();
        }

        public static string ChannelsRoundTrip()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = Triangle();
            mesh.normals = new Vector3[] { V3(0, 0, 1), V3(0, 0, 1), V3(0, 1, 0) };
            mesh.tangents = new Vector4[] { V4(1, 0, 0, -1), V4(1, 0, 0, 1), V4(0, 1, 0, 1) };
            mesh.uv = new Vector2[] { V2(0, 0), V2(1, 0), V2(0, 1) };
            mesh.uv2 = new Vector2[] { V2(0.5f, 0.25f), V2(1, 1), V2(0, 0) };
            mesh.colors32 = new Color32[] { C32(255, 0, 0, 255), C32(0, 128, 0, 64), C32(1, 2, 3, 4) };
            Check(mesh.vertexCount == 3, "vertexCount");
            Check(mesh.vertices[1].x == 1 && mesh.vertices[2].y == 1, "vertices");
            Check(mesh.normals[2].y == 1 && mesh.normals[0].z == 1, "normals");
            Check(mesh.tangents[0].w == -1 && mesh.tangents[2].y == 1, "tangents");
            Check(mesh.uv[1].x == 1 && mesh.uv2[0].x == 0.5f && mesh.uv2[0].y == 0.25f, "uvs");
            Color32[] bytes = mesh.colors32;
            Check(bytes[0].r == 255 && bytes[1].g == 128 && bytes[1].a == 64 && bytes[2].b == 3, "colors32 in r, g, b, a order");
            Color[] floats = mesh.colors;
            Check(floats[1].g == 128 / 255.0f && floats[2].a == 4 / 255.0f, "colors are the bytes over 255: " + F(floats[1].g));

            mesh.colors = new Color[] { C(1, 0.5f, 0, 1), C(2, -1, 0.25f, 0), C(0, 0, 0, 0) };
            bytes = mesh.colors32;
            Check(bytes[0].g == 128 && bytes[1].r == 255 && bytes[1].g == 0 && bytes[1].b == 64, "colors clamp and round");

            mesh.normals = null;
            Check(mesh.normals.Length == 0, "a null array removes the channel");
            Check(mesh.vertices.Length == 3, "the positions stay");
            mesh.uv = new Vector2[2];
            Check(mesh.uv.Length == 3 && mesh.uv[1].x == 1, "a short array is refused");

            Bounds box = mesh.bounds;
            Check(box.m_Center.x == 0.5f && box.m_Extents.y == 0.5f, "bounds from the positions");
            box.m_Center = V3(7, 8, 9);
            mesh.bounds = box;
            Check(mesh.bounds.m_Center.z == 9, "bounds as set");
            mesh.RecalculateBounds();
            Check(mesh.bounds.m_Center.z == 0, "bounds recalculated");
            return Result();
        }

        public static string SkinDataRoundTrips()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = Triangle();
            BoneWeight[] weights = new BoneWeight[3];
            weights[1].m_Weight0 = 0.75f;
            weights[1].m_Weight1 = 0.25f;
            weights[1].m_BoneIndex1 = 1;
            mesh.boneWeights = weights;
            BoneWeight[] back = mesh.boneWeights;
            Check(back.Length == 3 && back[1].m_Weight0 == 0.75f && back[1].m_BoneIndex1 == 1, "bone weights");
            Matrix4x4 pose = new Matrix4x4();
            pose.m00 = pose.m11 = pose.m22 = pose.m33 = 1;
            pose.m03 = 5;
            mesh.bindposes = new Matrix4x4[] { pose, pose };
            Check(mesh.bindposes.Length == 2 && mesh.bindposes[1].m03 == 5, "bind poses");
            mesh.boneWeights = new BoneWeight[0];
            Check(mesh.boneWeights.Length == 0, "an empty array removes the weights");
            return Result();
        }

        // Every data call of a mesh that scripts may not read, in table order.
        public static string UseUnreadable(Mesh mesh)
        {
            Check(!mesh.isReadable, "isReadable");
            Check(mesh.vertices.Length == 0, "vertices");
            mesh.vertices = new Vector3[3];
            Check(mesh.normals.Length == 0, "normals");
            mesh.normals = new Vector3[3];
            Check(mesh.tangents.Length == 0, "tangents");
            mesh.tangents = new Vector4[3];
            Check(mesh.uv.Length == 0, "uv");
            mesh.uv = new Vector2[3];
            Check(mesh.uv2.Length == 0, "uv2");
            mesh.uv2 = new Vector2[3];
            Check(mesh.colors.Length == 0, "colors");
            mesh.colors = new Color[3];
            Check(mesh.colors32.Length == 0, "colors32");
            mesh.colors32 = new Color32[3];
            mesh.RecalculateBounds();
            mesh.RecalculateNormals();
            Check(mesh.triangles.Length == 0, "triangles");
            mesh.triangles = new int[] { 0, 1, 2 };
            Check(mesh.GetTriangles(0).Length == 0, "GetTriangles");
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 0);
            Check(mesh.GetIndices(0).Length == 0, "GetIndices");
            mesh.SetIndices(new int[] { 0, 1 }, MeshTopology.Lines, 0);
            mesh.MarkDynamic();
            mesh.UploadMeshData(false);
            return Result();
        }

        // What still works on a mesh scripts may not read.
        public static string UnreadableStillAnswers(Mesh mesh)
        {
            Check(mesh.vertexCount == 3, "vertexCount " + mesh.vertexCount);
            Check(mesh.GetTopology(0) == MeshTopology.Triangles, "topology");
            Check(mesh.bounds.m_Extents.x == 0.5f, "bounds");
            Check(mesh.boneWeights.Length == 0 && mesh.bindposes.Length == 0, "skin");
            Check(mesh.GetTriangleStrip(0).Length == 3, "strip " + Join(mesh.GetTriangleStrip(0)));
            mesh.SetTriangleStrip(new int[] { 2, 1, 0 }, 0);
            mesh.Clear();
            Check(mesh.vertexCount == 0, "Clear");
            return Result();
        }

        public static string UploadMakesUnreadable()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = Triangle();
            mesh.triangles = new int[] { 0, 1, 2 };
            mesh.UploadMeshData(false);
            Check(mesh.isReadable, "false keeps it readable");
            mesh.UploadMeshData(true);
            Check(!mesh.isReadable, "isReadable");
            Check(!(bool)typeof(Mesh).GetProperty("canAccess", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(mesh, null), "canAccess");
            return Result();
        }

        public static string SetTrianglesWithFourIndices()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = Triangle();
            mesh.subMeshCount = 3;
            mesh.triangles = new int[] { 0, 1, 2, 0 };
            Check(mesh.subMeshCount == 1, "one sub-mesh " + mesh.subMeshCount);
            Check(mesh.triangles.Length == 0, "nothing stored");
            mesh.triangles = new int[] { 0, 1, 2 };
            Check(Join(mesh.triangles) == "0 1 2", "three stored");
            return Result();
        }

        public static string StripToTriangles(int[] strip)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(1, 1, 0) };
            mesh.triangles = new int[] { 0, 1, 2 };
            mesh.SetTriangleStrip(strip, 0);
            return Join(mesh.GetTriangles(0));
        }

        public static string StripOfTriangles(int[] triangles)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(1, 1, 0), V3(2, 2, 0), V3(3, 3, 0) };
            mesh.triangles = triangles;
            return Join(mesh.GetTriangleStrip(0));
        }

        public static string IndicesAndTopology()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(1, 1, 0) };
            mesh.subMeshCount = 2;
            mesh.SetIndices(new int[] { 0, 1, 1, 3 }, MeshTopology.Lines, 1);
            Check(mesh.GetTopology(1) == MeshTopology.Lines, "lines stored");
            Check(Join(mesh.GetIndices(1)) == "0 1 1 3", "indices as stored " + Join(mesh.GetIndices(1)));
            Check(mesh.GetTriangles(1).Length == 0, "lines give no triangles");
            mesh.SetIndices(new int[] { 0, 1, 2, 3 }, MeshTopology.Quads, 0);
            Check(Join(mesh.GetTriangles(0)).Split(' ').Length == 6, "a quad is two triangles");
            mesh.SetIndices(new int[] { 0, 1 }, (MeshTopology)6, 1);
            mesh.SetIndices(new int[] { 0, 1 }, (MeshTopology)(-1), 1);
            Check(mesh.GetTopology(1) == MeshTopology.Lines && mesh.GetIndices(1).Length == 4, "bad topologies change nothing");
            Check(mesh.GetTopology(-1) == MeshTopology.Triangles, "topology of -1 is 0");
            Check(mesh.GetTopology(2) == MeshTopology.Triangles, "topology past the end is 0");
            mesh.subMeshCount = -1;
            Check(mesh.subMeshCount == 2, "a negative count changes nothing");
            mesh.SetTriangles(new int[] { 0, 1, 9 }, 0);
            Check(mesh.GetIndices(0).Length == 4, "an index past the vertices changes nothing");
            return Result();
        }

        public static string MeshGone(Mesh mesh)
        {
            Check(Outcome(() => mesh.subMeshCount = -1) == "ok", "negative subMeshCount raises nothing");
            Check(Outcome(() => mesh.Optimize()) == "ok", "Optimize raises nothing");
            Check(Outcome(() => mesh.GetBlendShapeName(-1)) == "System.ArgumentException: Blend shape data index out of range.",
                  "a negative blend-shape index raises first");
            Check(Outcome(() => GC.KeepAlive(mesh.vertices)).StartsWith("System.NullReferenceException"), "vertices raise");
            Check(Outcome(() => mesh.GetBlendShapeName(0)).StartsWith("System.NullReferenceException"), "a valid index resolves");
            Check(Outcome(() => mesh.SetTriangleStrip(new int[] { 0, 1, 2 }, 0)).StartsWith("System.NullReferenceException"), "strip");
            Check(Outcome(() => mesh.CombineMeshes(new CombineInstance[1])).StartsWith("System.NullReferenceException"), "combine");
            return Result();
        }

        public static string BlendShapeNames(Mesh mesh)
        {
            Check(mesh.blendShapeCount == 2, "count " + mesh.blendShapeCount);
            Check(mesh.GetBlendShapeName(1) == "Frown", "name 1");
            Check(Outcome(() => mesh.GetBlendShapeName(2)) == "System.ArgumentException: Blend shape data index out of range.", "index 2");
            Check(mesh.GetBlendShapeIndex("Frown") == 1 && mesh.GetBlendShapeIndex("frown") == -1, "index of a name");
            Check(mesh.GetBlendShapeIndex(null) == -1, "null name");
            return Result();
        }

        public static string FilterMeshInstance(MeshFilter filter)
        {
            Mesh first = filter.mesh;
            Mesh second = filter.mesh;
            Check(first != null && first.name == "Rock Instance", "instance name " + (first != null ? first.name : "null"));
            Check(ReferenceEquals(first, second), "one instance");
            Check(ReferenceEquals(filter.sharedMesh, first), "the filter names the instance");
            Check(first.vertexCount == 3, "a copy of the vertices");
            filter.sharedMesh = null;
            Check(filter.sharedMesh == null, "sharedMesh null");
            Mesh fresh = filter.mesh;
            Check(fresh != null && fresh.name == "Filtered" && fresh.vertexCount == 0, "an empty mesh named after the filter");
            filter.mesh = null;
            Check(filter.sharedMesh == null, "mesh null");
            return Result();
        }

        public static string Combine(Mesh source)
        {
            Mesh target = new Mesh();
            CombineInstance[] parts = new CombineInstance[2];
            parts[0].mesh = source;
            parts[1].mesh = source;
            Matrix4x4 shift = new Matrix4x4();
            shift.m00 = shift.m11 = shift.m22 = shift.m33 = 1;
            shift.m03 = 10;
            parts[0].transform = shift;
            Check(Outcome(() => target.CombineMeshes(parts, true, false)) == "ok" && target.vertices[0].x == 0, "matrices unused");
            parts[1].transform = shift;
            target.CombineMeshes(parts, true, true);
            Check(ReferenceEquals(parts[0].mesh, source), "CombineInstance.mesh");
            target.CombineMeshes(parts, true, true);
            Check(target.vertexCount == 6, "six vertices " + target.vertexCount);
            Check(target.vertices[0].x == 10, "moved by the matrix");
            Check(Join(target.triangles) == "0 1 2 3 4 5", "merged " + Join(target.triangles));
            // A matrix that is not finite, or that moves the source beyond the
            // float range, is refused and the target kept; unused matrices are not looked at.
            Matrix4x4 nan = shift;
            nan.m01 = float.NaN;
            Matrix4x4 far = shift;
            far.m00 = float.MaxValue;
            far.m03 = float.MaxValue;
            foreach (Matrix4x4 bad in new Matrix4x4[] { nan, far })
            {
                parts[1].transform = bad;
                Check(Outcome(() => target.CombineMeshes(parts, true, true)).StartsWith("System.ArgumentException: Mesh.CombineMeshes: the matrix of instance 1"),
                      "a matrix beyond the float range");
                Check(target.vertexCount == 6 && target.vertices[0].x == 10, "the target kept");
            }
            parts[1].transform = shift;
            target.CombineMeshes(parts, false, false);
            Check(target.subMeshCount == 2 && target.vertices[0].x == 0, "one sub-mesh each, unmoved");

            parts[1].mesh = target;
            target.CombineMeshes(parts);
            Check(target.vertexCount == 6 && target.subMeshCount == 2, "combining into an input changes nothing");
            CombineInstance empty = new CombineInstance();
            Check(empty.mesh == null, "no mesh");
            CombineInstance badSubMesh = new CombineInstance();
            badSubMesh.mesh = source;
            badSubMesh.subMeshIndex = 4;
            target.CombineMeshes(new CombineInstance[] { empty, badSubMesh, parts[0] }, false, false);
            Check(target.vertexCount == 3 && target.subMeshCount == 3, "only the valid source gives vertices " + target.vertexCount);
            Check(target.GetTriangles(0).Length == 0 && target.GetTriangles(2).Length == 3, "empty sub-meshes for the others");
            return Result();
        }

        // ---- Renderer

        public static string LightmapIndex(Renderer renderer, int value)
        {
            renderer.lightmapIndex = value;
            return renderer.lightmapIndex.ToString(CultureInfo.InvariantCulture);
        }

        public static string RendererSettings(Renderer renderer, Transform anchor)
        {
            renderer.sortingOrder = 40000;
            Check(renderer.sortingOrder == -25536, "sortingOrder " + renderer.sortingOrder);
            renderer.sortingOrder = -5;
            Check(renderer.sortingOrder == -5, "negative sortingOrder");
            Check(renderer.sortingLayerName == "" && renderer.sortingLayerID == 0, "default sorting layer");
            renderer.sortingLayerName = "Front";
            Check(renderer.sortingLayerName == "Front" && renderer.sortingLayerID == 4, "Front");
            renderer.sortingLayerID = 5;
            Check(renderer.sortingLayerName == "Top" && renderer.sortingLayerID == 5, "Top by ID");
            renderer.sortingLayerName = "front";
            Check(renderer.sortingLayerName == "" && renderer.sortingLayerID == 0, "names compare case by case");
            renderer.sortingLayerName = "Back";
            renderer.sortingLayerID = 77;
            Check(renderer.sortingLayerName == "" && renderer.sortingLayerID == 0, "an unknown ID is the default layer");
            renderer.sortingLayerName = "Back";
            renderer.sortingLayerName = null;
            Check(renderer.sortingLayerName == "" && renderer.sortingLayerID == 0, "null is the default layer");
            renderer.castShadows = false;
            renderer.receiveShadows = false;
            Check(!renderer.castShadows && !renderer.receiveShadows, "shadows");
            renderer.useLightProbes = true;
            Check(renderer.useLightProbes, "light probes");
            renderer.lightProbeAnchor = anchor;
            Check(ReferenceEquals(renderer.lightProbeAnchor, anchor), "anchor");
            renderer.staticBatchRootTransform = anchor;
            Check(ReferenceEquals(renderer.staticBatchRootTransform, anchor), "static batch root");
            Check(!renderer.isPartOfStaticBatch, "no static batch");
            renderer.lightmapTilingOffset = V4(2, 3, 0.5f, 0.25f);
            Check(renderer.lightmapTilingOffset.y == 3 && renderer.lightmapTilingOffset.w == 0.25f, "tiling offset");
            Check(renderer.localToWorldMatrix.m03 == 4 && renderer.worldToLocalMatrix.m03 == -4, "matrices");
            renderer.enabled = false;
            Check(!renderer.enabled, "enabled");
            renderer.enabled = true;
            return Result();
        }

        public static string RendererMaterials(Renderer renderer, Material shared, Material other)
        {
            Check(renderer.sharedMaterial == null && renderer.sharedMaterials.Length == 0, "no slots");
            renderer.material = shared;
            Check(ReferenceEquals(renderer.sharedMaterial, shared) && renderer.sharedMaterials.Length == 1, "one slot");
            Material instance = renderer.material;
            Check(instance != null && instance.name == "Stone (Instance)", "instance " + (instance != null ? instance.name : "null"));
            Check(ReferenceEquals(renderer.material, instance), "the same instance twice");
            Check(ReferenceEquals(renderer.sharedMaterial, instance), "the slot holds the instance");

            renderer.sharedMaterials = new Material[] { shared, null, other };
            Material[] slots = renderer.sharedMaterials;
            Check(slots.Length == 3 && ReferenceEquals(slots[0], shared) && slots[1] == null && ReferenceEquals(slots[2], other), "three slots");
            Material[] copies = renderer.materials;
            Check(copies.Length == 3 && copies[0].name == "Stone (Instance)" && copies[2].name == "Moss (Instance)", "instances of all");
            Check(ReferenceEquals(renderer.materials[2], copies[2]), "instances kept");
            renderer.materials = new Material[] { other };
            Check(renderer.sharedMaterials.Length == 1 && ReferenceEquals(renderer.sharedMaterial, other), "materials store references");
            Check(Outcome(() => renderer.sharedMaterials = null) == "System.NullReferenceException: material array is null", "null array");
            return Result();
        }

        public static string RendererGone(Renderer renderer)
        {
            Check(Outcome(() => renderer.materials = null) == "System.NullReferenceException: material array is null", "materials");
            Check(Outcome(() => renderer.sharedMaterials = null) == "System.NullReferenceException: material array is null", "shared");
            Check(Outcome(() => renderer.Render(0)) == "ok", "Render raises nothing");
            Check(Outcome(() => GC.KeepAlive(renderer.enabled)).StartsWith("System.NullReferenceException"), "enabled raises");
            Check(Outcome(() => renderer.GetPropertyBlock(BlockWithoutRecord())) ==
                      "System.NullReferenceException: dest property block is null", "empty destination first");
            return Result();
        }

        public static void SetSubsetIndex(Renderer renderer, int material, int submesh)
        {
            typeof(Renderer).GetMethod("SetSubsetIndex", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(renderer, new object[] { material, submesh });
        }

        public static string Render(Renderer renderer, int material) { return Outcome(() => renderer.Render(material)); }


        // A block whose record was disposed of, as after its finaliser.
        static MaterialPropertyBlock BlockWithoutRecord()
        {
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            typeof(MaterialPropertyBlock).GetMethod("DestroyBlock", BindingFlags.NonPublic | BindingFlags.Instance).Invoke(block, null);
            return block;
        }

        public static string PropertyBlocks(Renderer renderer, MaterialPropertyBlock block)
        {
            Check(Outcome(() => renderer.GetPropertyBlock(null)) == "System.NullReferenceException: dest property block is null", "null");
            Check(Outcome(() => renderer.GetPropertyBlock(BlockWithoutRecord())) ==
                      "System.NullReferenceException: dest property block is null", "no record");
            renderer.SetPropertyBlock(block);
            renderer.GetPropertyBlock(block);
            renderer.SetPropertyBlock(null);
            renderer.GetPropertyBlock(block);
            return Result();
        }

        public static string Skinned(SkinnedMeshRenderer skinned, Mesh mesh, Transform bone)
        {
            Check(skinned.sharedMesh == null, "no mesh yet");
            skinned.sharedMesh = mesh;
            Check(ReferenceEquals(skinned.sharedMesh, mesh), "sharedMesh");
            skinned.bones = new Transform[] { bone, null };
            Transform[] bones = skinned.bones;
            Check(bones.Length == 2 && ReferenceEquals(bones[0], bone) && bones[1] == null, "bones");
            skinned.bones = new Transform[0];
            Check(skinned.bones.Length == 0, "bones cleared");
            skinned.bones = null;
            Check(skinned.bones.Length == 0, "null bones");
            skinned.rootBone = bone;
            Check(ReferenceEquals(skinned.rootBone, bone), "rootBone");
            skinned.quality = SkinQuality.Bone2;
            Check(skinned.quality == SkinQuality.Bone2, "quality");
            skinned.quality = (SkinQuality)3;
            Check((int)skinned.quality == 3, "quality unchecked");
            skinned.updateWhenOffscreen = true;
            Check(skinned.updateWhenOffscreen, "updateWhenOffscreen");
            skinned.updateWhenOffscreen = false;
            Bounds box = new Bounds();
            box.m_Center = V3(1, 2, 3);
            box.m_Extents = V3(4, 5, 6);
            skinned.localBounds = box;
            Check(skinned.localBounds.m_Center.y == 2 && skinned.localBounds.m_Extents.z == 6, "localBounds");

            skinned.SetBlendShapeWeight(1, 40);
            Check(skinned.GetBlendShapeWeight(1) == 40, "weight 1");
            Check(skinned.GetBlendShapeWeight(0) == 0, "weight 0 grown with zero");
            skinned.SetBlendShapeWeight(2, 10);
            Check(skinned.GetBlendShapeWeight(2) == 0, "weight at the channel count");
            Check(Outcome(() => skinned.BakeMesh(null)).StartsWith("System.NullReferenceException"), "BakeMesh(null)");
            return Result();
        }

        public static string Bounds(Renderer renderer)
        {
            Bounds box = renderer.bounds;
            return F(box.m_Center.x) + " " + F(box.m_Center.y) + " " + F(box.m_Extents.x) + " " + F(box.m_Extents.z);
        }

        public static string Bake(SkinnedMeshRenderer skinned)
        {
            Mesh baked = new Mesh();
            skinned.BakeMesh(baked);
            Check(baked.vertexCount == 3 && baked.triangles.Length == 3, "baked " + baked.vertexCount);
            Check(baked.boneWeights.Length == 0, "no weights in a bake");
            return Result();
        }

        // ---- LOD groups

        static LOD[] Levels(float[] heights, Renderer renderer)
        {
            LOD[] levels = new LOD[heights.Length];
            for (int i = 0; i < heights.Length; ++i)
                levels[i] = new LOD(heights[i], new Renderer[] { renderer });
            return levels;
        }

        public static int LODSize() { return Marshal.SizeOf(typeof(LOD)); }

        public static string SetLODs(LODGroup group, float[] heights, Renderer renderer)
        {
            string outcome = Outcome(() => group.SetLODS(heights != null ? Levels(heights, renderer) : null));
            int count = -1;
            Outcome(() => count = group.lodCount);
            return outcome + " " + count;
        }

        public static string LODGroupSettings(LODGroup group)
        {
            group.size = 3;
            Check(group.size == 3, "size");
            group.localReferencePoint = V3(1, 2, 3);
            Check(group.localReferencePoint.z == 3, "reference point");
            group.enabled = false;
            Check(!group.enabled, "disabled");
            group.enabled = true;
            group.ForceLOD(-1);
            group.ForceLOD(group.lodCount);
            group.RecalculateBounds();
            Check(group.size > 0, "bounds from the renderers");
            return Result();
        }

        // ---- Gradients

        static string Keys(Gradient gradient)
        {
            StringBuilder text = new StringBuilder();
            foreach (GradientColorKey key in gradient.colorKeys)
                text.Append("c(" + F(key.color.r) + "," + F(key.color.g) + "," + F(key.color.b) + "," + F(key.color.a) + ")@" + F(key.time) + " ");
            foreach (GradientAlphaKey key in gradient.alphaKeys)
                text.Append("a" + F(key.alpha) + "@" + F(key.time) + " ");
            return text.ToString().TrimEnd();
        }

        static GradientColorKey ColorKey(float r, float g, float b, float time)
        {
            GradientColorKey key;
            key.color = C(r, g, b, 0.5f);
            key.time = time;
            return key;
        }

        static GradientAlphaKey AlphaKey(float alpha, float time)
        {
            GradientAlphaKey key;
            key.alpha = alpha;
            key.time = time;
            return key;
        }

        public static string NewGradientKeys() { return Keys(new Gradient()); }

        public static string GradientKeysAfter(string change)
        {
            Gradient gradient = new Gradient();
            switch (change)
            {
            case "one colour key":
                gradient.colorKeys = new GradientColorKey[] { ColorKey(1, 0, 0, 0.5f) };
                break;
            case "nine colour keys":
                gradient.colorKeys = new GradientColorKey[9];
                break;
            case "nine alpha keys":
                gradient.alphaKeys = new GradientAlphaKey[9];
                break;
            case "null colour keys":
                gradient.colorKeys = null;
                break;
            case "keys with null alphas":
                gradient.SetKeys(new GradientColorKey[] { ColorKey(0, 0, 1, 0), ColorKey(0, 1, 0, 1) }, null);
                break;
            case "keys out of order":
                gradient.SetKeys(new GradientColorKey[] { ColorKey(0, 1, 0, 1), ColorKey(0, 0, 1, 0) },
                                 new GradientAlphaKey[] { AlphaKey(0, 0.25f), AlphaKey(0.2f, 0.75f) });
                break;
            }
            return Keys(gradient);
        }

        public static string GradientEvaluates()
        {
            Gradient gradient = new Gradient();
            gradient.SetKeys(new GradientColorKey[] { ColorKey(1, 0, 0, 0), ColorKey(0, 0, 1, 1) },
                             new GradientAlphaKey[] { AlphaKey(1, 0), AlphaKey(0, 1) });
            Color start = gradient.Evaluate(0), end = gradient.Evaluate(1), mid = gradient.Evaluate(0.5f);
            Check(start.r == 1 && start.b == 0 && start.a == 1, "start");
            Check(end.r == 0 && end.b == 1 && end.a == 0, "end");
            Check(mid.r > 0.4f && mid.r < 0.6f && mid.b > 0.4f && mid.b < 0.6f, "middle " + F(mid.r));
            Color before = gradient.Evaluate(-3), after = gradient.Evaluate(7);
            Check(before.r == start.r && before.b == start.b && before.a == start.a, "below 0 is 0");
            Check(after.r == end.r && after.b == end.b && after.a == end.a, "above 1 is 1");

            string other = null;
            Thread thread = new Thread(() => other = Outcome(() => { GC.KeepAlive(gradient.Evaluate(1)); gradient.colorKeys = gradient.colorKeys; }));
            thread.Start();
            thread.Join();
            Check(other == "ok", "another thread: " + other);
            string mesh = null;
            thread = new Thread(() => mesh = Outcome(() => GC.KeepAlive(new Mesh())));
            thread.Start();
            thread.Join();
            Check(mesh.StartsWith("System.ArgumentException: Internal_Create can only be called from the main thread."), "a mesh is not: " + mesh);
            return Result();
        }

        static void Call(object target, string method)
        {
            target.GetType().GetMethod(method, BindingFlags.NonPublic | BindingFlags.Instance).Invoke(target, null);
        }

        public static string GradientDisposal()
        {
            Gradient gradient = new Gradient();
            Call(gradient, "Init");
            Check(Keys(gradient).StartsWith("c(1,1,1,1)@0"), "made again");
            Call(gradient, "Cleanup");
            Call(gradient, "Cleanup");
            Check(Outcome(() => gradient.Evaluate(0)) == "System.NullReferenceException: GetRef", "Evaluate after Cleanup");
            Check(Outcome(() => GC.KeepAlive(gradient.colorKeys)) == "System.NullReferenceException: GetRef", "colorKeys");
            Check(Outcome(() => gradient.alphaKeys = new GradientAlphaKey[2]) == "System.NullReferenceException: GetRef", "alphaKeys");
            Check(Outcome(() => gradient.SetKeys(new GradientColorKey[2], new GradientAlphaKey[2])) == "System.NullReferenceException: GetRef",
                  "SetKeys");
            Check(Outcome(() => gradient.colorKeys = null) == "ok", "a refused array raises nothing");
            Call(gradient, "Init");
            Check(Keys(gradient).StartsWith("c(1,1,1,1)@0"), "usable again");
            return Result();
        }

        // ---- Compute

        public static string Kernels(ComputeShader shader)
        {
            Check(shader.FindKernel("Blur") == 1, "Blur");
            Check(shader.FindKernel("Main") == 0, "Main");
            Check(shader.FindKernel("Sharpen") == -1, "unknown");
            Check(shader.FindKernel(null) == -1, "null");
            shader.SetFloats("weights");
            shader.SetFloats("weights", null);
            shader.SetInt("count", 3);
            Check(Outcome(() => shader.SetTexture(0, "input", null)).StartsWith("System.NullReferenceException"), "null texture");
            ComputeBuffer unmade = (ComputeBuffer)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(ComputeBuffer));
            Check(Outcome(() => shader.SetBuffer(0, "data", unmade)) == "System.NullReferenceException: GetRef", "never made buffer");
            Check(Outcome(() => shader.SetBuffer(0, "data", null)) == "System.NullReferenceException: GetRef", "null buffer");
            ComputeBuffer buffer = new ComputeBuffer(4, 4);
            shader.SetBuffer(1, "data", buffer);
            shader.SetBuffer(9, "data", buffer);
            shader.Dispatch(9, 1, 1, 1);
            buffer.Release();
            return Result();
        }

        public static string BufferData()
        {
            ComputeBuffer buffer = new ComputeBuffer(4, 8);
            Check(buffer.count == 4 && buffer.stride == 8, "count and stride");
            buffer.SetData(new float[10]);
            buffer.SetData(new float[3]);
            buffer.GetData(new float[10]);
            typeof(ComputeBuffer).GetMethod("InternalSetData", BindingFlags.NonPublic | BindingFlags.Instance)
                .Invoke(buffer, new object[] { new float[3], 64 });
            buffer.Release();
            return Result();
        }

        public static string NegativeBuffers()
        {
            int[][] sizes = {new[] {-1, 4}, new[] {4, -1}, new[] {int.MinValue, int.MinValue}};
            foreach (int[] size in sizes)
                Check(Outcome(() => new ComputeBuffer(size[0], size[1])).StartsWith("System.ArgumentException"),
                      "refused " + size[0] + " " + size[1]);
            ComputeBuffer empty = new ComputeBuffer(0, 4);
            Check(empty.count == 0, "an empty buffer is made");
            empty.Release();
            return Result();
        }

        public static string BufferDisposal()
        {
            ComputeBuffer buffer = new ComputeBuffer(2, 4, ComputeBufferType.Counter);
            MethodInfo init = typeof(ComputeBuffer).GetMethod("InitBuffer", BindingFlags.NonPublic | BindingFlags.Static);
            init.Invoke(null, new object[] { buffer, 3, 4, ComputeBufferType.Default });
            Check(buffer.count == 3, "made again " + buffer.count);
            ComputeBuffer.CopyCount(null, buffer, 0);
            ComputeBuffer.CopyCount(buffer, null, 0);
            buffer.Release();
            buffer.Dispose();
            Check(Outcome(() => GC.KeepAlive(buffer.count)) == "System.NullReferenceException: GetRef", "count after Release");
            Check(Outcome(() => buffer.SetData(new float[2])) == "System.NullReferenceException: GetRef", "SetData after Release");
            Check(Outcome(() => ComputeBuffer.CopyCount(buffer, buffer, 0)) == "ok", "CopyCount never raises");
            return Result();
        }
    }
}

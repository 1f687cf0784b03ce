// Probes of the shader and material calls as scripts make them.
using System;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {

        static string NameOf(TovixEngine.Object o) { return o == null ? "null" : o.GetInstanceID().ToString(); }

        public static Shader FindShader(string name) { return Shader.Find(name); }

        public static string PropertyIDs()
        {
            return (Shader.PropertyToID(null) == -1) + "," + (Shader.PropertyToID("_Probe") == Shader.PropertyToID("_Probe")) + "," +
                   (Shader.PropertyToID("_Probe") != Shader.PropertyToID("_Other"));
        }

        public static void GlobalKeyword(string name, bool enable)
        {
            if (enable)
                Shader.EnableKeyword(name);
            else
                Shader.DisableKeyword(name);
        }

        public static void SetGlobalColor(string name, Color color) { Shader.SetGlobalColor(name, color); }
        public static void SetMaterialColor(Material material, string name, Color color) { material.SetColor(name, color); }
        public static Color GetMaterialColor(Material material, string name) { return material.GetColor(name); }

        public static string GlobalTextureMatrixName(string property, string matrix)
        {
            return ProbeOutcome.Of(() => Shader.SetGlobalTextureMatrixName(property, matrix));
        }

        public static string GlobalTexGenMode(string property, int mode)
        {
            return ProbeOutcome.Of(() => Shader.SetGlobalTexGenMode(property, (TexGenMode)mode));
        }

        public static void SetGlobalTexture(string name, Texture texture) { Shader.SetGlobalTexture(name, texture); }

        public static Shader ShaderAfterNull(Material material)
        {
            material.shader = null;
            return material.shader;
        }

        // The getters of properties the material lacks.
        public static string MissingProperties(Material material)
        {
            Color c = material.GetColor("_None");
            Matrix4x4 m = material.GetMatrix("_None");
            Vector2 offset = material.GetTextureOffset("_None");
            Vector2 scale = material.GetTextureScale("_None");
            return F(c.r) + F(c.g) + F(c.b) + F(c.a) + "|" + F(material.GetFloat("_None")) + "|" + IsIdentity(m) + "|" +
                   (material.GetTexture("_None") == null) + "|" + F(offset.x) + "," + F(offset.y) + "|" + F(scale.x) + "," + F(scale.y) + "|" +
                   material.HasProperty("_None");
        }

        public static string TextureOnUnsavedName(Material material, Texture texture)
        {
            material.SetTexture("_Unsaved", texture);
            return (material.GetTexture("_Unsaved") == null) + "," + material.HasProperty("_Unsaved");
        }

        public static string Lerp(Material start, Material end, Material target, float t)
        {
            target.Lerp(start, end, t);
            Color c = target.GetColor("_Color");
            return F(target.GetFloat("_Glossiness")) + "|" + F(target.GetFloat("_OnlyStart")) + "|" + F(c.r) + "," + F(c.g) + "," + F(c.b) + "," + F(c.a);
        }

        public static string LerpWithNull(Material start, Material target)
        {
            return ProbeOutcome.Of(() => target.Lerp(start, null, 0.5f)) + "|" + ProbeOutcome.Of(() => target.Lerp(null, start, 0.5f));
        }

        public static string RenderQueues(Material material)
        {
            string shaderQueue = material.renderQueue.ToString();
            material.renderQueue = 3100;
            string set = material.renderQueue.ToString();
            material.renderQueue = -1;
            return shaderQueue + "," + set + "," + material.renderQueue + "," + material.shader.renderQueue;
        }

        public static string Keywords(Material material)
        {
            material.shaderKeywords = new string[] { "A", "B", "A", null };
            string kept = string.Join(" ", material.shaderKeywords);
            material.DisableKeyword("A");
            string disabled = string.Join(" ", material.shaderKeywords);
            material.EnableKeyword("B");
            material.EnableKeyword("C");
            string enabled = string.Join(" ", material.shaderKeywords);
            material.shaderKeywords = null;
            return kept + "|" + disabled + "|" + enabled + "|" + material.shaderKeywords.Length;
        }

        public static Material CopyOf(Material source) { return new Material(source); }
        public static Material MaterialOf(Shader shader) { return new Material(shader); }
        public static string DescribeMaterial(Material material)
        {
            return material.name + "|" + NameOf(material.shader) + "|" + material.shaderKeywords.Length + "|" + material.renderQueue + "|" +
                   F(material.GetFloat("_Glossiness"));
        }
        public static void AddKeywordAndQueue(Material material) { material.EnableKeyword("KEPT"); material.renderQueue = 2500; }

        public static string CreateWithNull()
        {
            return ProbeOutcome.Of(() => new Material((Shader)null)) + "|" + ProbeOutcome.Of(() => new Material((Material)null));
        }

        public static string CopyFromNull(Material material) { return ProbeOutcome.Of(() => material.CopyPropertiesFromMaterial(null)); }

        public static string SetPassOutcome(Material material, int pass) { return ProbeOutcome.Of(() => material.SetPass(pass)) + "|" + material.SetPass(pass); }

        public static string PassCount(Material material) { return material.passCount.ToString(); }

        public static string Tags(Material material)
        {
            return material.GetTag("Queue", false, "none") + "," + material.GetTag("Missing", true, "none") + "," + material.GetTag("RenderType", true);
        }

        public static string Lods(Shader shader)
        {
            int before = shader.maximumLOD;
            shader.maximumLOD = 150;
            int after = shader.maximumLOD;
            Shader.globalMaximumLOD = 250;
            int global = Shader.globalMaximumLOD;
            Shader.globalMaximumLOD = int.MaxValue;
            return before + "," + after + "," + global + "," + shader.isSupported;
        }
    }
}

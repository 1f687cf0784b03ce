// Probes of the procedural material bindings.
using System;
using TovixEngine;

namespace BindingTests
{
    public static partial class Probe
    {
        // The cache size read back after each of the values set.
        public static string CacheSizesReadBack(ProceduralMaterial material)
        {
            string seen = "";
            foreach (int size in new int[] { 0, 3, 7 })
            {
                material.cacheSize = (ProceduralCacheSize)size;
                seen += (seen.Length == 0 ? "" : " ") + (int)material.cacheSize;
            }
            return seen;
        }

        // What a script reads of inputs no material has.
        public static string MissingInputs(ProceduralMaterial material)
        {
            return material.GetProceduralFloat("missing") + " " + material.GetProceduralBoolean("missing") + " " +
                material.GetProceduralEnum("missing") + " " + material.HasProceduralProperty("missing") + " " +
                (material.GetProceduralTexture("missing") == null);
        }

        // The enumeration's index after setting each of the indices.
        public static string EnumAfterSets(ProceduralMaterial material, string name)
        {
            string seen = "";
            foreach (int index in new int[] { 1, -1, 3, 0 })
            {
                material.SetProceduralEnum(name, index);
                seen += (seen.Length == 0 ? "" : " ") + material.GetProceduralEnum(name);
            }
            return seen;
        }

        public static bool ProceduralBoolean(ProceduralMaterial material, string name) { return material.GetProceduralBoolean(name); }

        public static string LoadTimeGenerated(ProceduralMaterial material, bool set)
        {
            material.isLoadTimeGenerated = set;
            return material.isLoadTimeGenerated + " " + (int)material.loadingBehavior;
        }
        public static bool IsLoadTimeGenerated(ProceduralMaterial material) { return material.isLoadTimeGenerated; }

        public static string Pixels32Length(ProceduralTexture texture, int width, int height)
        {
            int length = 0;
            string outcome = ProbeOutcome.Of(() => length = texture.GetPixels32(0, 0, width, height).Length);
            return outcome == "ok" ? length.ToString() : outcome;
        }

        public static string ProceduralStatics()
        {
            ProceduralMaterial.substanceProcessorUsage = ProceduralProcessorUsage.All;
            string seen = ProceduralMaterial.isSupported + " " + (int)ProceduralMaterial.substanceProcessorUsage;
            ProceduralMaterial.substanceProcessorUsage = ProceduralProcessorUsage.One;
            ProceduralMaterial.StopRebuilds();
            return seen;
        }

        public static string DescribeInputs(ProceduralMaterial material)
        {
            string seen = "";
            foreach (ProceduralPropertyDescription description in material.GetProceduralPropertyDescriptions())
                seen += description.name + ":" + (int)description.type + ":" + description.hasRange + ":" + (description.minimum == -1) + ":" +
                    string.Join("|", description.enumOptions) + ";";
            return seen;
        }

        // NaN and infinities are refused, the old value kept.
        public static string NonFiniteSetsAreRefused(ProceduralMaterial material)
        {
            string level = ProbeOutcome.Of(() => material.SetProceduralFloat("level", float.NaN));
            string vector = ProbeOutcome.Of(() => material.SetProceduralVector("tint", new Vector4 { x = float.PositiveInfinity }));
            string color = ProbeOutcome.Of(() => material.SetProceduralColor("tint", new Color { r = float.NaN, a = 1 }));
            return level + "|" + vector + "|" + color + "|" + material.GetProceduralFloat("level");
        }

        public static string PresetAndVector(ProceduralMaterial material, string name)
        {
            material.SetProceduralVector(name, new Vector4 { x = 0.25f, y = 0.5f, z = 0, w = 1 });
            Vector4 v = material.GetProceduralVector(name);
            return (v.x == 0.25f && v.y == 0.5f && v.w == 1) + " " + material.preset.StartsWith("<sbspresets formatversion=\"1.0\"");
        }
    }
}

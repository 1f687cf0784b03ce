// Probes of the asset bundle bindings.
using System;
using TovixEngine;
using Object = TovixEngine.Object;

namespace BindingTests
{
    public static partial class Probe
    {
        static string TextOf(Object found)
        {
            TextAsset text = found as TextAsset;
            return text != null ? text.text : "null";
        }

        // What a script sees of a bundle made at once, then unloads it.
        public static string DescribeBundleFromMemory(byte[] bytes)
        {
            AssetBundle bundle = AssetBundle.CreateFromMemoryImmediate(bytes);
            if (bundle == null)
                return "null";
            string seen = bundle.Contains("ASSETS/Notes.txt") + " " + bundle.Contains("assets/none") + " " +
                TextOf(bundle.Load("Assets/NOTES.txt", typeof(TextAsset))) + " " +
                (bundle.Load("assets/notes.txt", typeof(Material)) == null) + " " +
                bundle.LoadAll(typeof(TextAsset)).Length + " " + bundle.LoadAll().Length + " " +
                TextOf(bundle.mainAsset);
            bundle.Unload(true);
            return seen;
        }

        public static AssetBundleCreateRequest CreateBundle(byte[] bytes, bool checks)
        {
            AssetBundleCreateRequest request = AssetBundle.CreateFromMemory(bytes);
            if (!checks)
                request.DisableCompatibilityChecks();
            return request;
        }

        public static bool IsDone(AsyncOperation operation) { return operation.isDone; }

        // The created bundle's asset, loaded in the background, then the bundle unloaded.
        public static AssetBundleRequest LoadCreatedAsync(AssetBundleCreateRequest request, string name)
        {
            return request.assetBundle != null ? request.assetBundle.LoadAsync(name, typeof(TextAsset)) : null;
        }

        public static string FinishCreated(AssetBundleCreateRequest request, AssetBundleRequest load)
        {
            AssetBundle bundle = request.assetBundle;
            if (bundle == null)
                return "null";
            string seen = TextOf(load.asset);
            bundle.Unload(true);
            return seen;
        }

        public static string BundleFromMissingFile(string path) { return AssetBundle.CreateFromFile(path) == null ? "null" : "bundle"; }

        static string MainTextThenUnload(AssetBundle bundle)
        {
            if (bundle == null)
                return "null";
            string seen = TextOf(bundle.mainAsset);
            bundle.Unload(true);
            return seen;
        }

        public static string MainTextOfBundleFile(string path) { return MainTextThenUnload(AssetBundle.CreateFromFile(path)); }

        // The offset form is the engine's own: reached here as the runtime sees it.
        public static string MainTextOfBundleFileAt(string path, long offset)
        {
            System.Reflection.MethodInfo create = typeof(AssetBundle).GetMethod(
                "Internal_CreateFromFile", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static);
            return MainTextThenUnload((AssetBundle)create.Invoke(null, new object[] { path, offset }));
        }
    }
}

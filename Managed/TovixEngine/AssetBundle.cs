using System;
using System.Runtime.CompilerServices;

namespace TovixEngine
{
    // A set of assets a game loads at run time: made from bytes in memory or
    // from an uncompressed bundle file, looked up by the paths it was built with.
    public sealed class AssetBundle : Object
    {
        // Decompressed and checked in the background.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromMemoryImmediate(byte[] binary);
        public static AssetBundle CreateFromFile(string path) { return Internal_CreateFromFile(path, 0); }
        // The offset counts bytes from the start of the file, where the bundle's header begins.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern AssetBundle Internal_CreateFromFile(string path, long offset);

        public extern Object mainAsset { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        public Object Load(string name) { return Load(name, typeof(Object)); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        public Object[] LoadAll() { return LoadAll(typeof(Object)); }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }
}

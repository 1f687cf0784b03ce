// A script reading a mesh's positions and writing them back, the pair every
// script that animates vertices runs each frame.
using TovixEngine;

namespace BindingBenchmarks
{
    public static class MeshLoops
    {
        public static void VerticesGetSet(Mesh mesh, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Vector3[] vertices = mesh.vertices;
                mesh.vertices = vertices;
            }
        }

        // The two halves: a new array each read; one array written again.
        public static void VerticesGet(Mesh mesh, int count)
        {
            for (int i = 0; i < count; ++i)
                System.GC.KeepAlive(mesh.vertices);
        }

        static Vector3[] s_Written;

        public static void VerticesSet(Mesh mesh, int count)
        {
            if (s_Written == null)
                s_Written = mesh.vertices;
            for (int i = 0; i < count; ++i)
                mesh.vertices = s_Written;
        }
    }
}

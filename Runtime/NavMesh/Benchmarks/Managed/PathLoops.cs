// A script asking the scene's navigation mesh for paths and their corners, as
// a game plans a route: one path object reused, a new corner array each time.
using TovixEngine;

namespace NavigationBenchmarks
{
    public static class PathLoops
    {
        static NavMeshPath s_Path;

        public static int CalculatePaths(Vector3 from, Vector3 to, int count)
        {
            if (s_Path == null)
                s_Path = new NavMeshPath();
            int corners = 0;
            for (int i = 0; i < count; ++i)
            {
                if (NavMesh.CalculatePath(from, to, NavMesh.AllLayers, s_Path))
                    corners += s_Path.corners.Length;
            }
            return corners;
        }
    }
}

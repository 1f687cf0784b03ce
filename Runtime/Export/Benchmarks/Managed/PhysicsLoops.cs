// A script casting rays down onto one box: the same casts the native loop makes.
using TovixEngine;

namespace BindingBenchmarks
{
    public static class PhysicsLoops
    {
        public static int RaysDown(int count)
        {
            Vector3 origin;
            origin.x = 0;
            origin.y = 10;
            origin.z = 0;
            Vector3 down;
            down.x = 0;
            down.y = -1;
            down.z = 0;
            int hits = 0;
            for (int i = 0; i < count; ++i)
            {
                RaycastHit hit;
                origin.x = (i % 10) * 0.05f;
                if (Physics.Raycast(origin, down, out hit, 100, Physics.AllLayers))
                    ++hits;
            }
            return hits;
        }
    }
}

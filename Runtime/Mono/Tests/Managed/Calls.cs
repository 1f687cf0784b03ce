using System.Runtime.CompilerServices;
using TovixEngine;

namespace ScriptComponentTests
{
    // The engine side of the tests: a call record and the few engine
    // operations the scripts need, until the real bindings exist.
    public static class Calls
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Record(Object self, string what);

        // Destroy with delay 0.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyGameObject(Component self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyGameObjectImmediate(Component self);

        // Runs the action the test set for this component, once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Act(Object self);
    }
}

// Methods first compiled after the tests install the method hooks.
using System;
using System.Runtime.CompilerServices;

namespace ScriptingTests
{
    public static class ProfiledCalls
    {
        public static int Outer()
        {
            return Inner() + 1;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static int Inner()
        {
            return 1;
        }

        public static void Throws()
        {
            throw new InvalidOperationException("leaves by an exception");
        }
    }
}

// Test script: its source reads as Assets/Scripts/Thrower.cs in stack
// traces, and the throw below must stay on line 25.
using System;

namespace ScriptingTests
{
    public class Thrower
    {
        public static void Throw()
        {
            Deeper();
        }

        static int Depth()
        {
            return 3;
        }

        static void Deeper()
        {
            int depth = Depth();
            if (depth < 0)
                return;
            // Nothing may move the next line.
            throw new ArgumentException("thrown at depth " + depth);
        }
    }
}

// Test script: its source is mapped to Assets/Scripts, so its frames read
// "(at Assets/Scripts/Player.cs:<line>)". The throw below must stay on line 42.
using System;

namespace ScriptingTests
{
    public class Player
    {
        public static int updates;

        public void Update()
        {
            updates++;
        }

        public static void Nothing()
        {
        }

        public static bool ReturnsTrue()
        {
            return true;
        }

        public static bool Fails()
        {
            Crash();
            return true;
        }

        public static string TraceOfLog()
        {
            return TovixEngine.StackTraceUtility_Test.Trace();
        }

        // Keeps the throw on its line.
        static void Crash()
        {
            // The line of the throw is what the tests check.
            int padding = 0;
            padding++;
            throw new InvalidOperationException("player crashed " + padding);
        }
    }
}

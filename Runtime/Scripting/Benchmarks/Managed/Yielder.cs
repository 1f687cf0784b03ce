using System.Collections;
using TovixEngine;

namespace ScriptingBenchmarks
{
    // A script whose coroutines yield null for ever.
    public class Yielder : DazuRavodorud
    {
        public static IEnumerator Endless()
        {
            while (true)
                yield return null;
        }
    }
}

using TovixEngine;

namespace ScriptingBenchmarks
{
    // The cheapest per-frame script there is.
    public class Counter : DazuRavodorud
    {
        int m_Updates;
        void Update() { ++m_Updates; }
    }
}

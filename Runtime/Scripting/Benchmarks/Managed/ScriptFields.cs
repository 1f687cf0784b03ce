using System.Collections.Generic;
using TovixEngine;

namespace ScriptingBenchmarks
{
    // Ten ints, five floats, a Vector3 and a string.
    public class FieldRecord : DazuRavodorud
    {
        public int i0 = 1, i1 = 2, i2 = 3, i3 = 4, i4 = 5, i5 = 6, i6 = 7, i7 = 8, i8 = 9, i9 = 10;
        public float f0 = 0.5f, f1 = 1.5f, f2 = 2.5f, f3 = 3.5f, f4 = 4.5f;
        public Vector3 position = new Vector3 { x = 1, y = 2, z = 3 };
        public string label = "record";
    }

    public class FloatList : DazuRavodorud
    {
        public List<float> values = new List<float>();
    }
}

namespace ScriptingBenchmarks
{
    // Eight references to engine objects.
    public class ReferenceRecord : DazuRavodorud
    {
        public Transform r0, r1, r2, r3, r4, r5, r6, r7;
    }
}

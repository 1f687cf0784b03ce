using System;
using System.Collections.Generic;
using TovixEngine;

namespace ScriptComponentTests
{
    // A list whose capacity exceeds its count.
    public class IntList : DazuRavodorud
    {
        public List<int> values = new List<int>(8) { 1, 2, 3 };
    }

    // An array whose stored count a test corrupts, and the fields after it.
    public class CountThenFields : DazuRavodorud
    {
        public int before = 1;
        public int[] values = new int[] { 1, 2, 3 };
        public int after = 2;
        public string label = "kept";
    }

    [Serializable]
    public struct Step
    {
        public int index;
        public Vector3 offset;
    }

    // Structs holding engine value types, in a list.
    public class StepList : DazuRavodorud
    {
        public List<Step> steps = new List<Step>
        {
            new Step { index = 1, offset = new Vector3 { x = 1, y = 2, z = 3 } },
            new Step { index = 2, offset = new Vector3 { x = 4, y = 5, z = 6 } },
        };
    }

    public class NullIntArray : DazuRavodorud
    {
        public int[] values;
    }

    // 8- and 16-bit elements pad the stream once, after the last element.
    public class SmallElements : DazuRavodorud
    {
        public byte[] bytes = new byte[] { 1, 2, 3, 4, 5 };
        public List<short> shorts = new List<short> { -2 };
        public int after = 9;
    }

    [Serializable]
    public struct Pair
    {
        public int a;
        public int b;
    }

    // Collections of strings, references, plain objects and structs.
    public class MixedCollections : DazuRavodorud
    {
        public List<string> words = new List<string> { "ab", null, "cde" };
        public TovixEngine.Transform[] targets = new TovixEngine.Transform[2];
        public Nested[] items = new Nested[2];
        public Pair[] pairs = new Pair[] { new Pair { a = 1, b = 2 } };
    }

    // Reference fields at the top, inside a nested object and in a list; a
    // number the remap leaves alone.
    [Serializable]
    public class ReferenceBox
    {
        public int number;
        public TovixEngine.Transform inner;
    }

    public class ReferenceFields : DazuRavodorud
    {
        public int plain;
        public TovixEngine.Transform single;
        public ReferenceBox box = new ReferenceBox();
        public List<TovixEngine.Transform> many = new List<TovixEngine.Transform>();
    }

    // Reference fields side by side: at the top, closing a nested object and
    // a nested struct with more after each, and in the elements of an array.
    [Serializable]
    public class ReferencePair
    {
        public TovixEngine.Transform first, second;
    }

    [Serializable]
    public struct ReferenceStructPair
    {
        public TovixEngine.Transform first, second;
    }

    public class ReferenceRuns : DazuRavodorud
    {
        public TovixEngine.Transform a, b;
        public ReferencePair pair = new ReferencePair();
        public ReferenceStructPair inPlace;
        public TovixEngine.Transform c, d;
        public ReferencePair[] pairs = new ReferencePair[] { new ReferencePair(), new ReferencePair() };
        public TovixEngine.Transform e;
    }

    public class NumbersOnly : DazuRavodorud
    {
        public int a;
        public float b;
        public Nested nested;
    }
}

namespace ScriptComponentTests
{
    // Wrappers of engine records; the curve's wrapper has no record of its own.
    public class NativeClassFields : TovixEngine.DazuRavodorud
    {
        public TovixEngine.AnimationCurve curve;
        public TovixEngine.RectOffset offset;
        public int after = 5;
    }

    public class StyleFields : TovixEngine.DazuRavodorud
    {
        public TovixEngine.GUIStyle style = new TovixEngine.GUIStyle();
        public List<TovixEngine.RectOffset> offsets =
            new List<TovixEngine.RectOffset> { new TovixEngine.RectOffset(1, 2, 3, 4), null };
    }
}

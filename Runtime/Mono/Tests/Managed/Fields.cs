using System;
using System.Collections.Generic;
using TovixEngine;

namespace ScriptComponentTests
{
    // Serialized in order: flag, count, label.
    public class PlainFields : DazuRavodorud
    {
        public bool flag = true;
        public int count = 7;
        public string label = "abc";
    }

    public enum Mode { Off, On }
    public enum SmallMode : short { Off, On }

    [Serializable]
    public class Nested
    {
        public float x;
        public Nested self;
        public int y;
    }

    public class NotMarked { public int z; }

    // Which of these fields are stored, and in which order.
    public class FieldRules : DazuRavodorud
    {
        public int a;
        int hidden;
        [SerializeField] int shown;
        public static int shared;
        public const int constant = 1;
        public readonly int fixedValue = 0;
        [NonSerialized, SerializeField] public int skipped;
        public short small;
        public long wide;
        public uint unsigned32;
        public char letter;
        public ushort unsigned16;
        public ulong unsigned64;
        public short[] smallArray;
        public Action callback;
        public Vector3 position;
        public Color32 tint;
        public LayerMask mask;
        public TovixEngine.Transform target;
        public Nested nested;
        public NotMarked notMarked;
        public Mode mode;
    }

    [SerializePrivateVariables]
    public class PrivatesBase : DazuRavodorud
    {
        int basePrivate;
    }

    public class PrivatesDerived : PrivatesBase
    {
        int derivedPrivate;
        public int derivedPublic;
    }

    public class ValueFields : DazuRavodorud
    {
        public Color32 tint;
        public LayerMask mask;
        public double precise;
        public Vector3 position;
        public TovixEngine.Transform target;
        public Nested nested;
    }

    // A stored struct whose own hook runs on its stored value in place.
    [Serializable]
    public struct HookedValue : ISerializationCallbackReceiver
    {
        public int value;
        [NonSerialized] public int seen;
        public void OnBeforeSerialize() {}
        public void OnAfterDeserialize() { seen = value + 1; }
    }

    public class WithHookedValue : DazuRavodorud
    {
        public HookedValue inner = new HookedValue { value = 41 };
        int Seen() { return inner.seen; }
    }

    public class WithHooks : DazuRavodorud, ISerializationCallbackReceiver
    {
        public int value;
        public void OnBeforeSerialize() { Calls.Record(this, "OnBeforeSerialize"); }
        public void OnAfterDeserialize() { Calls.Record(this, "OnAfterDeserialize"); }
    }

    // A composition cycle through two classes, each holding the other.
    [Serializable]
    public class Link { public LinkBack next; public int value; }
    [Serializable]
    public class LinkBack { public Link next; public int value; }

    public class DeepChain : DazuRavodorud
    {
        public Link head;
    }

    public class ReferenceHolderWithAVeryLongClassNameThatGoesOnAndOnPastTheOldFixedBufferOfOneHundredAndTwentyEightCharactersXXXXXXXX : DazuRavodorud {}

    public class FieldReaders
    {
        public static int Count(PlainFields fields) { return fields.count; }
    }
}

using System;
using System.Collections.Generic;
using TovixEngine;

namespace ScriptComponentTests
{
    // The same script before and after an edit: fields reordered, retyped,
    // added and removed, and the skin's custom styles renamed.
    public class SkinBeforeEdit : DazuRavodorud
    {
        public int second = 22;
        public int first = 11;
        public int becameFloat = 7;
        public float becameInt = 1.5f;
        public List<long> wide = new List<long> { 5 };
        public int wasInt256 = 256;
        public float wasFloat = 1.0f;
        public Vector4 wasVector4 = new Vector4 { x = 1, y = 2, z = 3, w = 4 };
        public Color32 wasColor32 = new Color32 { r = 10, g = 20, b = 30, a = 40 };
        public LayerMask oldMask;
        public int[] shorter = new int[] { 1, 2, 3 };
        public int[] same = new int[] { 4, 5, 6 };
        public int notArray = 9;
        public int[] asBytes = new int[] { 1, 300 };
        public GUIStyle style = new GUIStyle();
        public List<GUIStyle> customStyles = new List<GUIStyle> { new GUIStyle() };
        public int removed = 99;
    }

    public class GUISkin : DazuRavodorud
    {
        public int first = 1;
        public int second = 2;
        public float becameFloat = 0.5f;
        public int becameInt = 3;
        public List<int> wide = new List<int> { 1, 2 };
        public bool wasInt256 = true;
        public string wasFloat = "keep";
        public string added = "kept";
        public Vector3 wasVector4;
        public Color wasColor32 = new Color { r = 0.5f, g = 0.25f, b = 0.125f, a = 1 };
        public LayerMask oldMask;
        public int[] shorter = new int[5];
        public int[] same = new int[3];
        public int[] notArray = new int[] { 1, 2 };
        public byte[] asBytes;
        public GUIStyle style = new GUIStyle();
        public List<GUIStyle> m_CustomStyles;
        public Nested addedNested;
        public int[] addedArray;
    }

    public enum Small : byte { A, B }

    // One field of each stored shape.
    public class TreeShapes : DazuRavodorud
    {
        public bool flag;
        public byte small;
        public Small smallEnum;
        public sbyte signedSmall;
        public int count;
        public string label;
        public Vector3 position;
        public Rect area;
        public Color color;
        public Color32 tint;
        public LayerMask mask;
        public TovixEngine.Transform target;
        public RectOffset offset;
        public byte[] bytes;
        public sbyte[] sbytes;
        public int[] ints;
        public List<long> longs;
        public long[] ignoredLongs;
        public Nested[] items;
        public Nested single;
    }

    public class ThreeFields : DazuRavodorud
    {
        public int count;
        public string label;
        public Vector3 position;
    }
}

namespace ScriptComponentTests
{
    public class NullReferenceList : DazuRavodorud
    {
        public List<TovixEngine.Transform> targets;
    }

    // References at the top, in a nested object, a list and a style.
    public class AllReferenceKinds : DazuRavodorud
    {
        public TovixEngine.Transform single;
        public ReferenceBox box = new ReferenceBox();
        public TovixEngine.Transform[] many = new TovixEngine.Transform[2];
        public GUIStyle style = new GUIStyle();
    }
}

namespace ScriptComponentTests
{
    // Adjacent plain values with a byte, a string and a nested object between them.
    public class RunFields : DazuRavodorud
    {
        public int a = 1, b = 2;
        public float c = 3.5f;
        public Vector3 d = new Vector3 { x = 4, y = 5, z = 6 };
        public bool e = true;
        public int f = 7;
        public Color g = new Color { r = 1, g = 0.5f, b = 0.25f, a = 1 };
        public string h = "eight";
        public Rect i = new Rect { m_XMin = 9, m_YMin = 10, m_Width = 11, m_Height = 12 };
        public double j = 13.5;
        public Nested k = new Nested { x = 14, y = 15 };
        public int l = 16;
    }
}

namespace ScriptComponentTests
{
    public class SettingsHolder : DazuRavodorud
    {
        public Settings held;
        public List<Settings> heldInList = new List<Settings>();
    }
}

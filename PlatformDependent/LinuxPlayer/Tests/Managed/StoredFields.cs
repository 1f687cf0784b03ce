using System;
using System.Collections.Generic;
using System.Globalization;
using TovixEngine;

[Serializable]
public class StoredInner
{
    public string label = "default";
    public int count;
}

[Serializable]
public struct StoredStep
{
    public int index;
    public Vector3 offset;
}

// Fields of the kinds a game stores: a reference, a list of structs, a colour
// and a nested class. Only the data writer's call of SetStoredValues gives
// them the values below, so in the player they hold them only when the level
// stored them; Start logs what it got and the game quits.
public class StoredFields : DazuRavodorud
{
    public Transform target;
    public List<StoredStep> steps = new List<StoredStep>();
    public Color tint;
    public StoredInner inner = new StoredInner();

    static Vector3 V(float x, float y, float z) { return new Vector3 { x = x, y = y, z = z }; }
    static string F(float value) { return value.ToString(CultureInfo.InvariantCulture); }

    void SetStoredValues()
    {
        steps = new List<StoredStep> { new StoredStep { index = 1, offset = V(1, 2, 3) },
                                       new StoredStep { index = 2, offset = V(4, 5, 6) } };
        tint = new Color { r = 0.25f, g = 0.5f, b = 0.75f, a = 1 };
        inner = new StoredInner { label = "stored", count = 7 };
    }

    void Start()
    {
        string text = "stored fields: target=" + (target == null ? "none" : target.name) + " steps=";
        foreach (StoredStep step in steps)
            text += step.index + ":" + F(step.offset.x) + "," + F(step.offset.y) + "," + F(step.offset.z) + ";";
        text += " tint=" + F(tint.r) + "," + F(tint.g) + "," + F(tint.b) + "," + F(tint.a);
        text += " inner=" + (inner == null ? "none" : inner.label + "/" + inner.count);
        Debug.Log(text);
        Application.Quit();
    }
}

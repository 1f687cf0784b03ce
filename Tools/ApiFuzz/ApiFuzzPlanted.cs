using System;
using System.Runtime.CompilerServices;
using TovixEngine;

// Receivers with planted faults, one for each oracle of the fuzzer, for its
// own tests (-api-fuzz-planted NAME): an oracle that cannot fail is caught.

// receiver: the setter keeps whatever it is given, NaN included.
public class ApiFuzzPlantedFault : DazuRavodorud
{
    float m_Speed = 1;

    public float speed
    {
        get { return m_Speed; }
        set { m_Speed = value; }
    }
}

// returned: the factory checks its scale as a sprite's does, but a tiny
// one makes the new object's width infinite.
public class ApiFuzzPlantedFactory
{
    public static ApiFuzzPlantedSprite Create(float pixelsPerUnit)
    {
        if (!(pixelsPerUnit > 0) || float.IsInfinity(pixelsPerUnit))
            throw new ArgumentException("pixelsPerUnit must be positive and finite");
        ApiFuzzPlantedSprite made = ScriptableObject.CreateInstance<ApiFuzzPlantedSprite>();
        made.Size(64 / pixelsPerUnit);
        return made;
    }
}

public class ApiFuzzPlantedSprite : ScriptableObject
{
    float m_Width;

    public float width
    {
        get { return m_Width; }
    }

    internal void Size(float width)
    {
        m_Width = width;
    }
}

// combined: each end alone is finite, the depth between them is taken in
// float and overflows when they are opposite extremes.
public class ApiFuzzPlantedPair
{
    float m_Near = 0.3f, m_Far = 1000;

    public float nearPlane
    {
        get { return m_Near; }
        set { m_Near = Finite(value); }
    }

    public float farPlane
    {
        get { return m_Far; }
        set { m_Far = Finite(value); }
    }

    public float depth
    {
        get { return m_Far - m_Near; }
    }

    static float Finite(float value)
    {
        if (float.IsNaN(value) || float.IsInfinity(value))
            throw new ArgumentException("the plane must be finite");
        return value;
    }
}

// later: the gain is finite and reads back so; two frames on, it scales a
// level on another object, which overflows there.
public class ApiFuzzPlantedLater : DazuRavodorud
{
    float m_Gain = 1;
    int m_Frames;
    ApiFuzzPlantedSink m_Sink;

    public float gain
    {
        get { return m_Gain; }
        set
        {
            if (float.IsNaN(value) || float.IsInfinity(value))
                throw new ArgumentException("the gain must be finite");
            m_Gain = value;
            m_Frames = 0;
        }
    }

    void Start()
    {
        GameObject sink = new GameObject("planted sink");
        sink.transform.parent = transform;
        m_Sink = (ApiFuzzPlantedSink)sink.AddComponent(typeof(ApiFuzzPlantedSink));
    }

    void Update()
    {
        if (m_Sink != null && ++m_Frames == 2)
            m_Sink.Scale(m_Gain * m_Gain);
    }
}

public class ApiFuzzPlantedSink : DazuRavodorud
{
    float m_Level = 1;

    public float level
    {
        get { return m_Level; }
    }

    internal void Scale(float factor)
    {
        m_Level *= factor;
    }
}

// range: the size adds the padding in int and wraps below 0, finite.
public class ApiFuzzPlantedSize
{
    public int padding { get; set; }

    public Vector2 size
    {
        get
        {
            Vector2 size;
            size.x = unchecked(10 + padding);
            size.y = 10;
            return size;
        }
    }
}

// conversion: the setter's native side converts the float to an int as it
// comes (api_fuzz_planted_player), which a huge or NaN value has none of;
// only the address build's checks see it, and they must fail the run.
public class ApiFuzzPlantedCast
{
    public static extern float level
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        get;
        [MethodImpl(MethodImplOptions.InternalCall)]
        set;
    }
}

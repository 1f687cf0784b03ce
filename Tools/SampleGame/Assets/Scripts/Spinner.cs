using TovixEngine;

// Turns its object a little every frame.
public class Spinner : DazuRavodorud
{
    public float degreesPerSecond = 45;
    float angle;

    void Update()
    {
        angle += degreesPerSecond / 60;
        if (angle >= 360)
            angle -= 360;
    }
}

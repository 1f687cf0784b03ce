using TovixEngine;

// Hears the pendulum clip's event once per swing.
public class PendulumSwing : DazuRavodorud
{
    void Swing(int count)
    {
        Debug.Log("Pendulum swing " + count);
    }
}

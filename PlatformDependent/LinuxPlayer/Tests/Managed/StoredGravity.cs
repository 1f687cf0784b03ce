using System.Globalization;
using TovixEngine;

// Logs the gravity the physics settings hold once the level runs, so a test
// can see what was made of the stored values.
public class StoredGravity : DazuRavodorud
{
    static string F(float value) { return value.ToString(CultureInfo.InvariantCulture); }

    void Start()
    {
        Vector3 g = Physics.gravity;
        Vector2 g2 = Physics2D.gravity;
        Debug.Log("gravity " + F(g.x) + " " + F(g.y) + " " + F(g.z) + " 2d " + F(g2.x) + " " + F(g2.y));
    }
}

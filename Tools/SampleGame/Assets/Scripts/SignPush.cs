using TovixEngine;

// Gives the hanging sign one sideways push, so that it swings on its hinge.
public class SignPush : DazuRavodorud
{
    public float impulse = 1.5f;

    void Start()
    {
        Rigidbody2D body = GetComponent<Rigidbody2D>();
        Vector2 push;
        push.x = impulse;
        push.y = 0;
        body.AddForce(push, ForceMode2D.Impulse);
    }
}

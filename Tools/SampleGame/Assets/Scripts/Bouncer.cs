using TovixEngine;

// Tells the first two times the title's ball lands, with where it is then:
// the second shows that it bounced.
public class Bouncer : DazuRavodorud
{
    public int landings;

    void Awake()
    {
        landings = 0;
    }

    void OnCollisionEnter2D(Collision2D collision)
    {
        landings++;
        if (landings <= 2)
            GameSession.Log("Bounce " + name + " " + landings + " frame " + Time.frameCount + " y " +
                            GameSession.Number(transform.position.y));
    }
}

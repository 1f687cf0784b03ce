using TovixEngine;

// A coin turning on its stand until the hero takes it: then it chimes,
// bursts, hides its disc and counts in the session; the last one loads the
// win level over this one, when the game has it.
public class Coin : DazuRavodorud
{
    public float degreesPerSecond = 90;
    float angle;
    bool taken;

    void Update()
    {
        if (taken)
            return;
        angle += degreesPerSecond * Time.deltaTime;
        transform.rotation = HeroController.Yaw(angle * System.Math.PI / 180.0);
    }

    void OnTriggerEnter(Component other)
    {
        if (taken || other.GetComponent<HeroController>() == null)
            return;
        taken = true;
        GameSession.CoinsTaken++;
        GameSession.Score += GameSession.PointsPerCoin;
        GameSession.Log("Coin taken " + GameSession.CoinsTaken + " frame " + Time.frameCount + " score " + GameSession.Score);
        AudioSource chime = GetComponent<AudioSource>();
        if (chime != null)
            chime.Play();
        ParticleSystem burst = GetComponent<ParticleSystem>();
        if (burst != null)
            burst.Play();
        Collider trigger = GetComponent<Collider>();
        if (trigger != null)
            trigger.enabled = false;
        for (int i = 0; i < transform.childCount; ++i)
        {
            Renderer disc = transform.GetChild(i).GetComponent<Renderer>();
            if (disc != null)
                disc.enabled = false;
        }
        if (GameSession.CoinsTaken < GameSession.CoinCount)
            return;
        GameSession.WinTime = Time.time;
        if (Application.levelCount > GameSession.WinLevel)
            Application.LoadLevelAdditive(GameSession.WinLevel);
    }
}

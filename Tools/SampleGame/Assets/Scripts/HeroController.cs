using TovixEngine;

// Moves the hero through its character controller: "Horizontal" and
// "Vertical" walk it (left shift runs) relative to its heading, which
// "Mouse X" turns and the camera follows; "Jump" jumps while it stands on
// the ground, and gravity pulls it down. The body faces the way it moves;
// its Animator's "Speed" is the speed over the ground. At frames 100, 300
// and 600 it logs where it and the chaser stand.
public class HeroController : DazuRavodorud
{
    public float walkSpeed = 2.5f;
    public float runSpeed = 5.0f;
    public float jumpSpeed = 4.5f;
    public float gravity = 15.0f;
    public float turnPerMouseUnit = 3.0f; // degrees
    public Transform chaser;
    // Degrees about y; 0 looks along +z.
    public float heading;

    CharacterController controller;
    Animator animator;
    int speedHash;
    float fallSpeed;

    void Start()
    {
        controller = GetComponent<CharacterController>();
        animator = GetComponent<Animator>();
        speedHash = Animator.StringToHash("Speed");
        if (controller == null)
            Debug.LogWarning("HeroController on " + name + " has no character controller.");
    }

    void Update()
    {
        LogPositions();
        if (controller == null)
            return;
        float step = Time.deltaTime;
        heading += Input.GetAxis("Mouse X") * turnPerMouseUnit;
        float h = Input.GetAxis("Horizontal"), v = Input.GetAxis("Vertical");
        float length = (float)System.Math.Sqrt(h * h + v * v);
        if (length > 1)
        {
            h /= length;
            v /= length;
        }
        float speed = Input.GetKey("left shift") ? runSpeed : walkSpeed;
        double yaw = heading * System.Math.PI / 180.0;
        float sin = (float)System.Math.Sin(yaw), cos = (float)System.Math.Cos(yaw);
        // The heading's forward is (sin, 0, cos), its right (cos, 0, -sin).
        float vx = (h * cos + v * sin) * speed, vz = (v * cos - h * sin) * speed;
        if (controller.isGrounded)
        {
            fallSpeed = -1.0f; // keeps it pressed to the ground
            if (Input.GetButtonDown("Jump"))
                fallSpeed = jumpSpeed;
        }
        else
            fallSpeed -= gravity * step;
        controller.Move(Vec(vx * step, fallSpeed * step, vz * step));

        float ground = (float)System.Math.Sqrt(vx * vx + vz * vz);
        if (ground > 0.01f)
            transform.rotation = Yaw(System.Math.Atan2(vx, vz));
        if (animator != null)
            animator.SetFloat(speedHash, ground);
    }

    // Pushes what it walks into along the ground.
    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        Rigidbody body = hit.rigidbody;
        if (body == null || body.isKinematic || hit.moveDirection.y < -0.3f)
            return;
        Vector3 direction = hit.moveDirection;
        body.velocity = Vec(direction.x * 2.0f, body.velocity.y, direction.z * 2.0f);
    }

    void LogPositions()
    {
        int frame = Time.frameCount;
        if (frame != 100 && frame != 300 && frame != 600)
            return;
        string chaserAt = chaser != null ? GameSession.Position(chaser.position) : "none";
        GameSession.Log("Positions frame " + frame + " hero " + GameSession.Position(transform.position) + " chaser " + chaserAt);
    }

    public static Vector3 Vec(float x, float y, float z)
    {
        return new Vector3 { x = x, y = y, z = z };
    }

    // The turn by `radians` about y.
    public static Quaternion Yaw(double radians)
    {
        return new Quaternion { x = 0, y = (float)System.Math.Sin(0.5 * radians), z = 0, w = (float)System.Math.Cos(0.5 * radians) };
    }
}

using TovixEngine;

// Looks down at the crate once from above it, and says when the crate has
// come to rest.
public class GroundProbe : DazuRavodorud
{
    bool m_Asleep;

    void Start()
    {
        Vector3 above = transform.position;
        above.y += 10;
        Vector3 down;
        down.x = 0;
        down.y = -1;
        down.z = 0;
        RaycastHit hit;
        if (Physics.Raycast(above, down, out hit))
            Debug.Log("Probe hit: " + hit.collider.name);
    }

    void Update()
    {
        if (m_Asleep)
            return;
        Rigidbody body = rigidbody as Rigidbody;
        if (body != null && body.IsSleeping())
        {
            m_Asleep = true;
            Debug.Log("Crate asleep");
        }
    }
}

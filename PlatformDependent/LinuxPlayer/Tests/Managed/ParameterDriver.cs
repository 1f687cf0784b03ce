using TovixEngine;

// Sets every parameter of its Animator each frame, as a game drives them.
public class ParameterDriver : DazuRavodorud
{
    int frames;

    void Update()
    {
        Animator animator = GetComponent<Animator>();
        if (animator == null)
            return;
        ++frames;
        animator.SetFloat("Speed", frames * 0.1f);
        animator.SetInteger("Count", frames);
        animator.SetBool("Jump", (frames & 1) != 0);
    }
}

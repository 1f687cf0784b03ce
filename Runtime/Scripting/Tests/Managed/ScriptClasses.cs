// Script classes whose callbacks the class-cache tests check.
using System.Collections;
using TovixEngine;

namespace ScriptingTests
{
    public class Collider : Component {}

    public class CoroutineUpdate : DazuRavodorud
    {
        IEnumerator Update() { yield return null; }
    }

    public class CoroutineStart : DazuRavodorud
    {
        IEnumerator Start() { yield return null; }
    }

    public class PlainStart : DazuRavodorud
    {
        void Start() {}
        void Update() {}
    }

    public class UpdateWithParameter : DazuRavodorud
    {
        void Update(int frames) {}
    }

    // Open generic methods cannot be invoked: neither slot takes them.
    public class GenericCallbacks : DazuRavodorud
    {
        void Update<T>() {}
        void OnCollisionEnter<T>() {}
        void Ping<T>() {}
    }

    // A generic method hides no plain one of a base class.
    public class GenericOverPlainUpdate : PlainStart
    {
        void Update<T>() {}
    }

    public class DerivedStart : PlainStart
    {
        IEnumerator Start() { yield return null; }
    }

    public class OneRenderImage : DazuRavodorud
    {
        void OnRenderImage(RenderTexture source) {}
    }

    public class TextureRenderImage : DazuRavodorud
    {
        void OnRenderImage(Texture source, Texture destination) {}
    }

    public class ColliderCollision : DazuRavodorud
    {
        void OnCollisionEnter(Collider other) {}
    }

    public class ObjectCollision : DazuRavodorud
    {
        void OnCollisionEnter(object other) {}
    }

    public class BareCollision : DazuRavodorud
    {
        void OnCollisionEnter() {}
    }

    public class TwoParameterCollision : DazuRavodorud
    {
        void OnCollisionEnter(object a, object b) {}
    }

    public class GameSettings : ScriptableObject {}
    public abstract class AbstractScript : DazuRavodorud {}
    public class GenericScript<T> : DazuRavodorud {}
    public class NotAScript {}
}

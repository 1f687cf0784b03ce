using System;

namespace TovixEngine
{
    // Marks a private field that the engine stores with the object.
    [AttributeUsage(AttributeTargets.Field, Inherited = true)]
    public sealed class SerializeField : Attribute {}

    [AttributeUsage(AttributeTargets.Field, Inherited = true)]
    public sealed class HideInInspector : Attribute {}

    // Every private field of the class is stored.
    [AttributeUsage(AttributeTargets.Class, Inherited = true)]
    public sealed class SerializePrivateVariables : Attribute {}

    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }
}

namespace TovixEngine.Serialization
{
    // The field was stored under another name before.
    [AttributeUsage(AttributeTargets.Field, AllowMultiple = true, Inherited = false)]
    public class FormerlySerializedAsAttribute : Attribute
    {
        string m_OldName;

        public FormerlySerializedAsAttribute(string oldName)
        {
            m_OldName = oldName;
        }

        public string oldName { get { return m_OldName; } }
    }
}

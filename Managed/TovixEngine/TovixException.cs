using System;

namespace TovixEngine
{
    // Raised by the engine when a script misuses the engine's API.
    [Serializable]
    public class TovixException : SystemException
    {
        public TovixException() : base("A Tovix Runtime error occurred!")
        {
        }

        public TovixException(string message) : base(message)
        {
        }

        public TovixException(string message, Exception innerException) : base(message, innerException)
        {
        }
    }
}

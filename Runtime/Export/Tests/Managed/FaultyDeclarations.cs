// Declarations with one planted fault each, for the declarations check.
using System.Runtime.CompilerServices;

namespace Faulty
{
    public struct Value { public float x; }

    public class Calls
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Matching(int a);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void NeverRegistered();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void WrongCount(int a);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Overloaded(int a);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Overloaded(float a);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_value(ref Value v);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_ByValue(Value v);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_OutArgument(out Value v, int a);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern Value ReturnsValue();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void ResultSlot(int a, out Value result);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Twice();
    }
}

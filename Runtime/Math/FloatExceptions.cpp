/*
 * The body is empty, so calling it repeatedly has no effect.
 */
#include "Runtime/Math/FloatExceptions.h"

void InitFloatExceptions()
{
}

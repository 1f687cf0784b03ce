#pragma once
// The key a script's name stands for: the CRC-32 of its UTF-8 bytes, the same
// key a controller stores for its parameters and states. A null or empty
// string gives 0. Any thread attached to the runtime: it touches nothing
// but the string.
#include <cstdint>

class ICallString;

std::uint32_t ScriptingStringToCRC32(const ICallString& name);

/*
 * Fills the converter table that SafeBinaryRead::BeginTransfer consults when a stored basic type
 * differs from the requested one. Each integer source, bool included, is paired with the same nine
 * targets, and three floating-point pairs are added by hand. Initialization has to run before
 * objects are read, or changed fields find no converter and keep their value.
 */
#include "Runtime/Serialize/TransferFunctions/StdConverters.h"

namespace
{
// From must match the stored form that the name stands for, since the converter reads a From. A
// stored int of 300 becomes 44 as UInt8.
template<class From>
void RegisterIntegerTargets(const char* from)
{
    SafeBinaryRead::RegisterConverter(from, "UInt64", &StdTemplateConversionFunction<From, unsigned long long>);
    SafeBinaryRead::RegisterConverter(from, "SInt64", &StdTemplateConversionFunction<From, long long>);
    SafeBinaryRead::RegisterConverter(from, "int", &StdTemplateConversionFunction<From, int>);
    SafeBinaryRead::RegisterConverter(from, "unsigned int", &StdTemplateConversionFunction<From, unsigned int>);
    SafeBinaryRead::RegisterConverter(from, "UInt16", &StdTemplateConversionFunction<From, unsigned short>);
    SafeBinaryRead::RegisterConverter(from, "SInt16", &StdTemplateConversionFunction<From, short>);
    SafeBinaryRead::RegisterConverter(from, "UInt8", &StdTemplateConversionFunction<From, unsigned char>);
    SafeBinaryRead::RegisterConverter(from, "SInt8", &StdTemplateConversionFunction<From, signed char>);
    // Tests the whole value against 0: 256 becomes true, though its low byte is 0.
    SafeBinaryRead::RegisterConverter(from, "bool", &StdTemplateConversionFunction<From, bool>);
}
} // namespace

void InitializeStdConverters()
{
    SafeBinaryRead::RegisterConverter("float", "double", &StdTemplateConversionFunction<float, double>);
    SafeBinaryRead::RegisterConverter("double", "float", &StdTemplateConversionFunction<double, float>);
    // Large values round: 16777217 becomes 16777216.
    SafeBinaryRead::RegisterConverter("int", "float", &StdTemplateConversionFunction<int, float>);
    RegisterIntegerTargets<unsigned long long>("UInt64");
    RegisterIntegerTargets<int>("int");
    RegisterIntegerTargets<unsigned int>("unsigned int");
    RegisterIntegerTargets<unsigned short>("UInt16");
    RegisterIntegerTargets<short>("SInt16");
    RegisterIntegerTargets<unsigned char>("UInt8");
    RegisterIntegerTargets<signed char>("SInt8");
    RegisterIntegerTargets<bool>("bool");
}

void CleanupStdConverters()
{
    SafeBinaryRead::CleanupConverterTable();
}

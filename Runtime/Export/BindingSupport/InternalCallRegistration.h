#pragma once
// Registration of internal calls with the managed runtime. Every call is
// entered under its managed name ("TovixEngine.Transform::get_childCount")
// with the number of parameters its native function takes (the managed
// `this` included), and the process keeps the list of what it registered,
// in order, so that the managed declarations can be checked against it.
//
// A binding file registers either from a table (name, function and
// parameter-count arrays built from one list) or call by call.

#include <string>
#include <type_traits>
#include <vector>

struct RegisteredInternalCall
{
    const char* name;
    int parameterCount;
};

template<class Result, class... Parameters>
constexpr int InternalCallParameterCount(Result (*)(Parameters...))
{
    // A struct result travels differently when a script calls through
    // reflection than when compiled code calls; a final reference parameter
    // travels the same way on every path.
    static_assert(std::is_void_v<Result> || std::is_scalar_v<Result>,
                  "an internal call returns no struct: write it to a final reference parameter");
    return int(sizeof...(Parameters));
}

void AddInternalCall(const char* name, const void* function, int parameterCount);

template<class Function>
void RegisterInternalCall(const char* name, Function* function)
{
    AddInternalCall(name, reinterpret_cast<const void*>(function), InternalCallParameterCount(function));
}

// Three arrays closed by a null name; pair i is registered for every i before it.
void RegisterInternalCallTable(const char* const* names, const void* const* functions, const int* parameterCounts);

// Builds s_<File>_IcallNames, s_<File>_IcallFuncs and s_<File>_IcallParameterCounts
// from an X-list of (name, function) pairs.
#define TOVIX_ICALL_NAME(name, function) name,
#define TOVIX_ICALL_FUNC(name, function) reinterpret_cast<const void*>(&function),
#define TOVIX_ICALL_COUNT(name, function) InternalCallParameterCount(&function),
#define TOVIX_ICALL_TABLES(file, LIST)                                                              \
    static const char* const s_##file##_IcallNames[] = {LIST(TOVIX_ICALL_NAME) nullptr};          \
    static const void* const s_##file##_IcallFuncs[] = {LIST(TOVIX_ICALL_FUNC) nullptr};          \
    static const int s_##file##_IcallParameterCounts[] = {LIST(TOVIX_ICALL_COUNT) 0};             \
    static void Register##file##Table()                                                            \
    {                                                                                              \
        RegisterInternalCallTable(s_##file##_IcallNames, s_##file##_IcallFuncs,                    \
                                  s_##file##_IcallParameterCounts);                                \
    }

// Everything registered so far, in registration order.
const std::vector<RegisteredInternalCall>& GetRegisteredInternalCalls();
// Record only, without the runtime: for listing the calls in a process
// that does not start it.
void SetInternalCallsRecordOnly(bool recordOnly);

# Writes one case's fixture folder, runs the class constant check on it and
# checks that it passes, or fails naming exactly the expected declarations.
#   cmake -DCASE=<case> -DWORK_DIR=<dir> -DCHECK=<ClassConstantCheck.cmake> -P RunClassConstantFixture.cmake

set(dir ${WORK_DIR}/${CASE})
file(REMOVE_RECURSE ${dir})

# A class constant after a member function whose body has a local constant,
# with braces in a comment and a string to mislead a naive count.
file(WRITE ${dir}/Table.h [[#pragma once
#include <cstdint>
namespace fixture {
// an unbalanced { in a comment, and one in a string:
inline const char* kBrace = "}";
template <class T> class Table : public Base<T> {
public:
    void Touch() { static const int kLocal = 1; (void)kLocal; }
    static const std::uint64_t kMaxPresize = 4096;
};
}
]])

# A nested struct's braced constant, in a source file.
file(WRITE ${dir}/Outer.cpp [[struct Outer
{
    struct Inner
    {
        static const unsigned int kCount{4};
    };
    static constexpr int kFine = 1;
};
]])

# Everything here links in every build mode.
file(WRITE ${dir}/Clean.h [[#pragma once
#include <cstddef>
static const int kFileScope = 3;
namespace fixture {
static const std::size_t kNamespaceScope = 8;
enum class Mode { kA, kB };
template <class T> int Seed() { static const int kSeed = 3; return kSeed; }
struct Holder
{
    static constexpr int kCount = 4;
    static constexpr double kScale = 0.5;
    static const char* kName;
    static const float kDefault;
    static const Mode kMode = Mode::kA;
    int Count() const { static const long kCached = 2; return kCached; }
};
struct Plain { int m_Value; };
static const int kAfterClass = 5;
#define FIXTURE_TABLE { static const int kInMacro = 1; }
}
]])

set(expected_member "Table.h:9: static const std::uint64_t kMaxPresize =")
set(expected_nested "Outer.cpp:5: static const unsigned int kCount{")
if(CASE STREQUAL "member")
  file(REMOVE ${dir}/Outer.cpp ${dir}/Clean.h)
elseif(CASE STREQUAL "nested")
  file(REMOVE ${dir}/Table.h ${dir}/Clean.h)
elseif(CASE STREQUAL "clean")
  file(REMOVE ${dir}/Table.h ${dir}/Outer.cpp)
else()
  message(FATAL_ERROR "No such case: ${CASE}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DCLASS_CONSTANT_ROOT=${dir} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${dir})
if(CASE STREQUAL "clean")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The check stopped a clean fixture:\n${out}")
  endif()
  return()
endif()
if(rc EQUAL 0)
  message(FATAL_ERROR "The check passed case ${CASE}, which has a class constant:\n${out}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
string(FIND "${flat}" "${expected_${CASE}}" at)
if(at LESS 0)
  message(FATAL_ERROR "Case ${CASE} failed without naming \"${expected_${CASE}}\":\n${out}")
endif()
# Nothing else named: one "<file>:<line>:" in the message.
string(REGEX MATCHALL "[A-Za-z]+\\.(h|cpp):[0-9]+:" named "${flat}")
list(LENGTH named count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "Case ${CASE} named more than its constant:\n${out}")
endif()

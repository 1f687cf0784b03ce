# Build types, flags and the switches of the whole tree.

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Asserts stay on in the default build.
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g" CACHE STRING "" FORCE)

# Pinned numeric results must not depend on whether the CPU fuses multiply-add.
add_compile_options(-ffp-contract=off -fno-fast-math -Wall -Wextra -Wno-unused-parameter)

set(TOVIX_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan+UBSan with float-to-integer checks) or 'thread'")
if(TOVIX_SANITIZE STREQUAL "address")
  # GCC leaves float-to-integer conversions out of `undefined`: a huge or NaN
  # float converted to an index or a count must fail a run too.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  # Position-independent executables carry a dynamic relocation for every
  # pointer in the checks' static records: a quarter of each test program.
  # A fixed load address needs none; the libraries stay position-independent.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
elseif(TOVIX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT TOVIX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TOVIX_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Warnings are errors in the default build, for all our own code: engine,
# tools, tests and benchmarks. Package headers are system headers; one that
# still warns once inlined into our code is wrapped in a diagnostic pragma
# where it is included, with the reason. Instrumentation changes what the
# compiler warns about, so sanitizer builds keep warnings as warnings. Off for
# a compiler whose warnings differ.
option(TOVIX_WERROR "Treat compiler warnings as errors (default build only)" ON)
if(TOVIX_WERROR AND TOVIX_SANITIZE STREQUAL "")
  add_compile_options(-Werror)
endif()

# Instrumented code runs several times slower: every test time limit set in
# CMake is multiplied by this (the bounds inside tests use the same number,
# kInstrumentedSlowdown in Tests/Support/Instrumented.h). The thread checker
# slows the player about twice as much as the address checker (the API fuzz
# slice: 2.3 and 8 times the plain build's time).
set(TOVIX_SANITIZER_TIME_FACTOR 1)
if(TOVIX_SANITIZE STREQUAL "address")
  set(TOVIX_SANITIZER_TIME_FACTOR 4)
elseif(TOVIX_SANITIZE STREQUAL "thread")
  set(TOVIX_SANITIZER_TIME_FACTOR 8)
endif()

# Build steps that run our own programs (writing the sample game's data) run
# them instrumented too: they get the suppressions `make test` gives the
# tests, so a bare `cmake --build` of a sanitizer build works as well.
set(TOVIX_RUN_BUILT_TOOL "")
set(tovix_suppressions ${CMAKE_SOURCE_DIR}/scripts/sanitizers)
if(TOVIX_SANITIZE STREQUAL "address")
  set(TOVIX_RUN_BUILT_TOOL ${CMAKE_COMMAND} -E env ASAN_OPTIONS=suppressions=${tovix_suppressions}/asan.supp
      LSAN_OPTIONS=suppressions=${tovix_suppressions}/lsan.supp)
elseif(TOVIX_SANITIZE STREQUAL "thread")
  set(TOVIX_RUN_BUILT_TOOL ${CMAKE_COMMAND} -E env TSAN_OPTIONS=suppressions=${tovix_suppressions}/tsan.supp)
endif()

# Routes every engine allocation straight to malloc/free: for sanitizer and
# valgrind runs, where our own heaps would hide the blocks from the tools.
option(TOVIX_SYSTEM_MALLOC "Route engine allocations to malloc/free" OFF)
if(TOVIX_SYSTEM_MALLOC)
  add_compile_definitions(TOVIX_USE_SYSTEM_MALLOC=1)
endif()

# Debug information. The player, the tools and the engine libraries keep full
# debug information (-g); tests and benchmarks, built and linked many times
# over, get line tables only (-g1: backtraces keep their lines), unless
# TOVIX_TEST_DEBUG_INFO is "full" (`make test DEBUG=full`).
set(TOVIX_TEST_DEBUG_INFO "lines" CACHE STRING "Debug information of tests and benchmarks (of everything in a sanitizer build): 'lines' (-g1) or 'full'")
set_property(CACHE TOVIX_TEST_DEBUG_INFO PROPERTY STRINGS lines full)
if(TOVIX_TEST_DEBUG_INFO STREQUAL "lines")
  set(TOVIX_TEST_DEBUG_FLAGS -g1)
elseif(TOVIX_TEST_DEBUG_INFO STREQUAL "full")
  set(TOVIX_TEST_DEBUG_FLAGS "")
else()
  message(FATAL_ERROR "TOVIX_TEST_DEBUG_INFO must be 'lines' or 'full'")
endif()

# Test sources are checks, not hot paths: at -O1 they compile a third faster
# than at -O2, and the engine libraries they link stay optimised as they
# ship. Benchmarks keep -O2: their loops are what they measure.
set(TOVIX_TEST_OPT_FLAGS $<$<CONFIG:RelWithDebInfo,Release>:-O1>)

# The debug information stays beside each object (.dwo) instead of being
# copied into every executable that links it: links read and write a tenth
# as much. GCC's sanitizer runtimes symbolize their reports with
# libbacktrace, which follows no .dwo file (the reports would lose their
# lines), so there the debug information stays in the executables, and is
# kept small instead: line tables for the engine libraries too (a report's
# frames, inlined ones included, need no more; DEBUG=full gives everything)
# and compressed sections, which libbacktrace reads. Clang's runtimes use
# llvm-symbolizer, which follows .dwo files.
if(TOVIX_SANITIZE STREQUAL "" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(split_dwarf_default ON)
else()
  set(split_dwarf_default OFF)
endif()
option(TOVIX_SPLIT_DWARF "Keep debug information in .dwo files beside the objects" ${split_dwarf_default})
if(TOVIX_SPLIT_DWARF)
  add_compile_options(-gsplit-dwarf)
  set(compress_debug_default OFF)
else()
  set(compress_debug_default ON)
endif()
option(TOVIX_COMPRESS_DEBUG "Compress the debug sections of objects and executables" ${compress_debug_default})
if(TOVIX_COMPRESS_DEBUG)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()
if(NOT TOVIX_SPLIT_DWARF AND NOT TOVIX_SANITIZE STREQUAL "" AND TOVIX_TEST_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
endif()

# The fastest linker Debian gives us: lld, else gold, else the default.
set(TOVIX_LINKER "auto" CACHE STRING "Linker: auto, mold, lld, gold or bfd")
if(TOVIX_LINKER STREQUAL "auto")
  set(TOVIX_LINKER_USED "")
  foreach(candidate lld gold)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -fuse-ld=${candidate} -Wl,--version
                    RESULT_VARIABLE linker_missing OUTPUT_QUIET ERROR_QUIET)
    if(linker_missing EQUAL 0)
      set(TOVIX_LINKER_USED ${candidate})
      break()
    endif()
  endforeach()
else()
  set(TOVIX_LINKER_USED ${TOVIX_LINKER})
endif()
if(TOVIX_LINKER_USED)
  add_link_options(-fuse-ld=${TOVIX_LINKER_USED})
endif()
# With split debug information the compiler leaves name tables in every
# object; lld and gold fold them into one index (half the executable's size,
# and a quicker start of the debugger).
if(TOVIX_SPLIT_DWARF AND TOVIX_LINKER_USED MATCHES "^(lld|gold)$")
  add_link_options(-Wl,--gdb-index)
endif()

# Test executables compile their sources in batches, a few files to one
# object: the shared headers are parsed and the shared templates instantiated
# once per batch instead of once per file. Off, each file is its own object
# (to tell which file of a batch fails).
option(TOVIX_TEST_BATCHES "Compile the test executables' sources in batches" ON)
set(TOVIX_TEST_BATCH_SIZE 8 CACHE STRING "Test sources per batch when TOVIX_TEST_BATCHES is on")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # The tests' precompiled headers: ccache caches the objects that use them
  # only with these sloppiness settings (no source here reads __DATE__ or
  # __TIME__), and the header itself must be a cache hit for its users to
  # hit, which the Makefile's CCACHE_BASEDIR gives across folders.
  set(launcher env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

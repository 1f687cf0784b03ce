# Helpers that every folder's CMakeLists.txt uses.
#
#   tovix_library(<Name> [SOURCES ...] [SUBDIRS ...] [HEADERS ...] [DEPS ...] [PUBLIC_DEPS ...])
#       One static library per subsystem folder. Without SOURCES it takes every
#       .cpp and .c file of the folder and of the SUBDIRS (folders without a
#       CMakeLists.txt of their own), so adding a file needs no edit here; a
#       folder without any is a header-only (INTERFACE) library.
#       Includes are rooted at the checkout: "Runtime/Allocator/MemoryManager.h".
#       Each has a layer in cmake/Layers.cmake (see cmake/LayerCheck.cmake),
#       which also says which library a header belongs to; HEADERS claims
#       headers that rule would give to another library of the folder.
#       A source belongs to one library: the configure stops on a source
#       that two list (cmake/SourceOwnerCheck.cmake).
#   tovix_test(<target> LABEL <SubsystemFolder> [SOURCES ...] [DEPS ...])
#       A GoogleTest executable (sources default to the folder's .cpp files);
#       each test case becomes a CTest test carrying the label. Links the shared
#       test main unless NO_MAIN is given. ONE_PROCESS runs the whole executable
#       as one CTest test (for tests that share a runtime that starts once per
#       process); ENVIRONMENT sets variables for its run. Its sources start
#       from one of the shared precompiled headers (see tovix_test_pch), the
#       largest whose headers belong to libraries in DEPS; PCH <set> picks
#       one, PCH none goes without.
#       SKIP_UNDER_TSAN <reason> builds it in the thread build too, where its
#       run reports a skip with the reason.
#       With TOVIX_TEST_BATCHES (on by default) its sources compile in batches
#       of TOVIX_TEST_BATCH_SIZE files: names local to a test file must not
#       repeat in another file of its executable. A source that must stay out
#       of the batches gets SKIP_UNITY_BUILD_INCLUSION, with its reason.
#   tovix_benchmark(<bench_area> SOURCES ... [DEPS ...])
#       A Google Benchmark executable in build/bin/.
#   tovix_tool(<name> SOURCES ... [DEPS ...])
#       A program of the project's own tooling in build/bin/.

function(tovix_glob_sources out_var)
  set(found)
  foreach(dir ${ARGN})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND found ${dir_sources})
  endforeach()
  list(SORT found)
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

function(tovix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;SUBDIRS;HEADERS;DEPS;PUBLIC_DEPS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  if(NOT ARG_SOURCES)
    tovix_glob_sources(ARG_SOURCES ${dirs})
  endif()
  set_property(GLOBAL APPEND PROPERTY TOVIX_LIBRARIES ${name})
  tovix_record_library_files(${name} "${dirs}" "${ARG_SOURCES}" "${ARG_HEADERS}")
  if(NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  # The core libraries (Allocator, Threads, Utilities, File) call each other;
  # repeating them on link lines lets a late member still find its callees.
  set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 8)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
endfunction()

# The compile settings every test and benchmark object shares: the debug
# level of tests, and _REENTRANT, which the Mono and SDL flags define on some
# of them (a no-op on glibc): a precompiled header is used only where it is
# defined alike.
function(tovix_test_compile_settings target)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${TOVIX_TEST_DEBUG_FLAGS})
  target_compile_definitions(${target} PRIVATE _REENTRANT)
endfunction()

# The precompiled headers the test executables share, each compiled once by a
# host object library with the tests' settings and reused by every test that
# starts from it. Each set adds the headers most test sources of its
# libraries include; a test uses the largest set whose libraries it links.
#   core     GoogleTest and the standard headers
#   device   core and the graphics device
#   scene    core, game objects, transforms and the class registry
#   graphics scene and the graphics device
set(TOVIX_TEST_PCH_core <gtest/gtest.h> <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio>
    <cstdlib> <cstring> <functional> <map> <memory> <mutex> <set> <string> <thread>
    <unordered_map> <utility> <vector>)
set(TOVIX_TEST_PCH_device ${TOVIX_TEST_PCH_core} [["Runtime/GfxDevice/GfxDevice.h"]])
set(TOVIX_TEST_PCH_scene ${TOVIX_TEST_PCH_core} [["Runtime/BaseClasses/GameObject.h"]]
    [["Runtime/BaseClasses/ManagerContext.h"]] [["Runtime/Graphics/Transform/Transform.h"]]
    [["Runtime/Modules/ModuleRegistration.h"]])
set(TOVIX_TEST_PCH_graphics ${TOVIX_TEST_PCH_scene} [["Runtime/GfxDevice/GfxDevice.h"]])

# An object library compiled exactly as the test executables' own sources.
function(tovix_test_object_library name source)
  add_library(${name} OBJECT ${source})
  # Executables compile with -fPIE: so does this, or GCC refuses a shared header.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${name} PRIVATE -fPIE)
  target_link_libraries(${name} PRIVATE GTest::gtest)
  tovix_test_compile_settings(${name})
  target_compile_options(${name} PRIVATE ${TOVIX_TEST_OPT_FLAGS})
endfunction()

# The hosts of the shared headers and the shared test support objects. Made
# once, from the top-level CMakeLists.txt, so that their build folders (and
# with them the command lines of every test object, which ccache hashes) stay
# where they are when test folders come and go.
function(tovix_test_shared_targets)
  set(launcher ${CMAKE_SOURCE_DIR}/cmake/PchLauncher.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
  foreach(set core device scene graphics)
    set(host TovixTestPch_${set})
    tovix_test_object_library(${host} ${CMAKE_SOURCE_DIR}/Tests/TestMain/PrecompiledHeaderHost.cpp)
    target_precompile_headers(${host} PRIVATE ${TOVIX_TEST_PCH_${set}})
    set_target_properties(${host} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
  endforeach()
  foreach(path ${TOVIX_SHARED_TEST_SOURCES})
    get_filename_component(name ${path} NAME_WE)
    tovix_test_object_library(TovixShared${name} ${path})
    tovix_test_pch(TovixShared${name} scene)
  endforeach()
endfunction()

function(tovix_test_pch target set)
  if(NOT TARGET TovixTestPch_${set})
    message(FATAL_ERROR "${target}: no precompiled header set '${set}' (core, device, scene, graphics or none)")
  endif()
  target_precompile_headers(${target} REUSE_FROM TovixTestPch_${set})
endfunction()

# Test support sources that many test executables list: each is compiled
# once, into an object library whose object every test listing it links.
set(TOVIX_SHARED_TEST_SOURCES
    ${CMAKE_SOURCE_DIR}/Runtime/BaseClasses/Tests/ObjectTestSupport.cpp
    ${CMAKE_SOURCE_DIR}/Runtime/Misc/Tests/Player/PlayerTestSupport.cpp)

# Splits the list in sources_var into the sources of the target itself (left
# in sources_var) and the shared ones, whose object libraries go to objects_var.
function(tovix_shared_test_sources sources_var objects_var)
  set(own)
  set(objects)
  foreach(source ${${sources_var}})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(path IN_LIST TOVIX_SHARED_TEST_SOURCES)
      get_filename_component(name ${path} NAME_WE)
      list(APPEND objects TovixShared${name})
    else()
      list(APPEND own ${source})
    endif()
  endforeach()
  set(${sources_var} ${own} PARENT_SCOPE)
  set(${objects_var} ${objects} PARENT_SCOPE)
endfunction()

# LeakSanitizer's walk of dynamic thread-local blocks faults on a bogus block
# after the software GL driver's threads have run (a fault of the tool's
# runtime, inside its own tracer): programs that draw with the driver at
# length walk no thread-local storage. The loader's own blocks it then sees
# are suppressed.
set(TOVIX_LSAN_SOFTWARE_GL_ENVIRONMENT)
if(TOVIX_SANITIZE STREQUAL "address")
  set(TOVIX_LSAN_SOFTWARE_GL_ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/sanitizers/lsan.supp:use_tls=0")
endif()

# Why tests that start the managed runtime in their own process do not run
# under ThreadSanitizer.
set(TOVIX_TSAN_MANAGED_RUNTIME "the managed runtime's collector stops threads with signals ThreadSanitizer cannot follow")

function(tovix_test target)
  cmake_parse_arguments(ARG "NO_MAIN;RUN_SERIAL;ONE_PROCESS" "LABEL;TIMEOUT;PCH;SKIP_UNDER_TSAN" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "tovix_test(${target}) needs a LABEL")
  endif()
  if(NOT ARG_SOURCES)
    tovix_glob_sources(ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  tovix_shared_test_sources(ARG_SOURCES shared_objects)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${shared_objects})
  tovix_test_compile_settings(${target})
  target_compile_options(${target} PRIVATE ${TOVIX_TEST_OPT_FLAGS})
  if(TOVIX_TEST_BATCHES)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TOVIX_TEST_BATCH_SIZE})
    # GCC takes a source included by a batch for a header and warns on every
    # test whose fixture lives in that source's anonymous namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  if(ARG_NO_MAIN)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Threads::Threads)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} TovixTestMain GTest::gtest GTest::gmock Threads::Threads)
  endif()
  if(NOT ARG_PCH)
    set(ARG_PCH core)
    if("GfxDevice" IN_LIST ARG_DEPS)
      set(ARG_PCH device)
    endif()
    if("BaseClasses" IN_LIST ARG_DEPS AND "Transform" IN_LIST ARG_DEPS AND "Modules" IN_LIST ARG_DEPS)
      if(ARG_PCH STREQUAL "device")
        set(ARG_PCH graphics)
      else()
        set(ARG_PCH scene)
      endif()
    endif()
  endif()
  if(NOT ARG_PCH STREQUAL "none")
    tovix_test_pch(${target} ${ARG_PCH})
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${TOVIX_SANITIZER_TIME_FACTOR}")
  # RUN_SERIAL: nothing else runs beside these (tests that share the test
  # display with a whole player process).
  set(serial FALSE)
  if(ARG_RUN_SERIAL)
    set(serial TRUE)
  endif()
  # Built in the thread build all the same (it must keep compiling there),
  # but run as a skip that names its reason.
  if(ARG_SKIP_UNDER_TSAN AND TOVIX_SANITIZE STREQUAL "thread")
    add_test(NAME ${target} COMMAND ${CMAKE_COMMAND} -E echo "Skipped under ThreadSanitizer: ${ARG_SKIP_UNDER_TSAN}")
    set_tests_properties(${target} PROPERTIES LABELS ${ARG_LABEL} SKIP_REGULAR_EXPRESSION "Skipped under ThreadSanitizer")
    return()
  endif()
  if(ARG_ONE_PROCESS)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${serial})
    if(ARG_ENVIRONMENT)
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    return()
  endif()
  set(environment)
  if(ARG_ENVIRONMENT)
    set(environment ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${serial} ${environment})
endfunction()

function(tovix_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  tovix_shared_test_sources(ARG_SOURCES shared_objects)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${shared_objects})
  tovix_test_compile_settings(${target})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
  # Under a sanitizer a benchmark times the sanitizer: built on request only
  # (`--target bench_...`), which keeps the sanitizer build folder within 20 GB.
  if(NOT TOVIX_SANITIZE STREQUAL "")
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

function(tovix_tool target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} Threads::Threads)
endfunction()

include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SourceOwnerCheck.cmake)

# A benchmark's scripts, the project's own C#, compiled against the engine
# assembly into a data folder of their own (build/bench/<folder>/Managed).
# Sets <folder>_DIR in the caller to the data folder.
function(tovix_bench_assembly target folder assembly comment)
  set(data_dir ${CMAKE_BINARY_DIR}/bench/${folder})
  set(output ${data_dir}/Managed/${assembly})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data_dir}/Managed
    COMMAND ${CMAKE_COMMAND} -E copy ${TOVIX_ENGINE_ASSEMBLY} ${TOVIX_ENGINE_ASSEMBLY}.mdb ${data_dir}/Managed
    COMMAND ${TOVIX_MCS} -nologo -target:library -warnaserror -r:${TOVIX_ENGINE_ASSEMBLY} -out:${output} ${ARGN}
    DEPENDS ${ARGN} ${TOVIX_ENGINE_ASSEMBLY}
    COMMENT "${comment}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${output})
  set(${folder}_DIR ${data_dir} PARENT_SCOPE)
endfunction()

# A game's script assembly for a player test: Assembly-CSharp.dll compiled
# from the sources (all in one folder) against the engine assembly, both in
# the folder with their debug symbols.
function(tovix_game_scripts target folder)
  # With debug symbols, the sources' folder read as "Assets/Scripts" in stack
  # traces, as a game's is.
  list(GET ARGN 0 first_source)
  get_filename_component(source_dir ${first_source} DIRECTORY)
  add_custom_command(
    OUTPUT ${folder}/Assembly-CSharp.dll ${folder}/Assembly-CSharp.dll.mdb ${folder}/TovixEngine.dll
           ${folder}/TovixEngine.dll.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${TOVIX_ENGINE_ASSEMBLY} ${TOVIX_ENGINE_ASSEMBLY}.mdb ${folder}
    COMMAND ${TOVIX_MCS} -nologo -target:library -debug -warnaserror -pathmap:${source_dir}=Assets/Scripts
            -r:${TOVIX_ENGINE_ASSEMBLY} -out:${folder}/Assembly-CSharp.dll ${ARGN}
    DEPENDS ${ARGN} ${TOVIX_ENGINE_ASSEMBLY}
    COMMENT "Compiling the game script of ${target}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${folder}/Assembly-CSharp.dll)
  add_dependencies(${target} TovixEngineAssembly)
endfunction()

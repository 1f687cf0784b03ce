# Helpers that every folder's CMakeLists.txt uses.
#
#   tovix_library(<Name> [SOURCES ...] [SUBDIRS ...] [DEPS ...] [PUBLIC_DEPS ...])
#       One static library per subsystem folder. Without SOURCES it takes every
#       .cpp and .c file of the folder and of the SUBDIRS (folders without a
#       CMakeLists.txt of their own), so adding a file needs no edit here.
#       Includes are rooted at the checkout: "Runtime/Allocator/MemoryManager.h".
#       Each has a layer in cmake/Layers.cmake (see cmake/LayerCheck.cmake).
#   tovix_test(<target> LABEL <SubsystemFolder> [SOURCES ...] [DEPS ...])
#       A GoogleTest executable (sources default to the folder's .cpp files);
#       each test case becomes a CTest test carrying the label. Links the shared
#       test main unless NO_MAIN is given. ONE_PROCESS runs the whole executable
#       as one CTest test (for tests that share a runtime that starts once per
#       process); ENVIRONMENT sets variables for its run.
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
  cmake_parse_arguments(ARG "" "" "SOURCES;SUBDIRS;DEPS;PUBLIC_DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(sub ${ARG_SUBDIRS})
      list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
    endforeach()
    tovix_glob_sources(ARG_SOURCES ${dirs})
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  set_property(GLOBAL APPEND PROPERTY TOVIX_LIBRARIES ${name})
  # The core libraries (Allocator, Threads, Utilities, File) call each other,
  # and so do the object-model libraries; repeating them on link lines lets a
  # late member still find its callees.
  set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 8)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
endfunction()

function(tovix_test target)
  cmake_parse_arguments(ARG "NO_MAIN;RUN_SERIAL;ONE_PROCESS" "LABEL;TIMEOUT" "SOURCES;DEPS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "tovix_test(${target}) needs a LABEL")
  endif()
  if(NOT ARG_SOURCES)
    tovix_glob_sources(ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(ARG_NO_MAIN)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock Threads::Threads)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} TovixTestMain GTest::gtest GTest::gmock Threads::Threads)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # RUN_SERIAL: nothing else runs beside these (tests that share the test
  # display with a whole player process).
  set(serial FALSE)
  if(ARG_RUN_SERIAL)
    set(serial TRUE)
  endif()
  if(ARG_ONE_PROCESS)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${serial})
    if(ARG_ENVIRONMENT)
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    return()
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${serial})
endfunction()

function(tovix_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

function(tovix_tool target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} Threads::Threads)
endfunction()

include(GoogleTest)
include(${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake)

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

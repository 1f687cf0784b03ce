# Configures the fixture project (Fixture.cmake) for one case and checks that
# the layer check passes it or stops it with the right message.
#   cmake -DCASE=<case> -DWORK_DIR=<dir> -DTOVIX_CMAKE_DIR=<dir> -DGENERATOR=<g> -P RunLayerFixture.cmake

set(expected_pass "^(clean)$")
set(expected_upward "MidA \\(layer 10, middle\\) links Top \\(layer 20, top\\): a library links only lower layers")
set(expected_upward_interface "CoreA \\(layer 0, bottom\\) links MidB \\(layer 10, middle\\)")
set(expected_same_layer "MidB \\(layer 10, middle\\) links MidA \\(layer 10, middle\\): its layer's members do not link each other")
set(expected_unlisted "Stray has no layer: place it in CMakeLists.txt")
set(expected_header_only_link "Head \\(layer 5, headers\\) links MidA \\(layer 10, middle\\): a library links only lower layers")
set(expected_include_upward "MidA/MidA.h of MidA \\(layer 10, middle\\) includes Top/Top.h of Top \\(layer 20, top\\): a library uses only lower layers")
set(expected_include_same_layer "MidB/MidB.c of MidB \\(layer 10, middle\\) includes MidA/MidA.h of MidA \\(layer 10, middle\\): its layer's members do not use each other")
set(expected_include_header_only "Head/Head.h of Head \\(layer 5, headers\\) includes MidB/MidB.h of MidB \\(layer 10, middle\\): a library uses only lower layers")
set(expected_include_unowned "Top/Top.c of Top \\(layer 20, top\\) includes Loose/Loose.h, which belongs to no library")
set(expected_shared_source "CoreB/CoreB.c is a source of CoreB and Twin: a source compiles into one library MidA/MidA.c is a source of MidA and Twin: a source compiles into one library")

set(source ${WORK_DIR}/${CASE}/source)
set(binary ${WORK_DIR}/${CASE}/build)
file(REMOVE_RECURSE ${WORK_DIR}/${CASE})
configure_file(${CMAKE_CURRENT_LIST_DIR}/Fixture.cmake ${source}/CMakeLists.txt COPYONLY)
# Each library's folder: a source that includes its own header (the header-only
# library has the header alone).
foreach(lib CoreA CoreB MidA MidB Top)
  file(WRITE ${source}/${lib}/${lib}.c "#include \"${lib}/${lib}.h\"\nint layer_fixture_${lib};\n")
  file(WRITE ${source}/${lib}/${lib}.h "#pragma once\n")
endforeach()
file(WRITE ${source}/Head/Head.h "#pragma once\n")
file(WRITE ${source}/Loose/Loose.h "#pragma once\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${GENERATOR}
          -DFIXTURE_CASE=${CASE} -DTOVIX_CMAKE_DIR=${TOVIX_CMAKE_DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)

if(CASE MATCHES "${expected_pass}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "The layer check stopped a clean fixture:\n${out}")
  endif()
elseif(DEFINED expected_${CASE})
  if(rc EQUAL 0)
    message(FATAL_ERROR "The fixture configured although case ${CASE} breaks the layers:\n${out}")
  endif()
  # The message wraps lines; compare it as one line.
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
  if(NOT flat MATCHES "${expected_${CASE}}")
    message(FATAL_ERROR "Case ${CASE} failed without the expected message \"${expected_${CASE}}\":\n${out}")
  endif()
else()
  message(FATAL_ERROR "No such case: ${CASE}")
endif()

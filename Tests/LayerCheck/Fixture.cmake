# A tiny project for the layer check's tests (copied as the CMakeLists.txt of
# a fresh folder; RunLayerFixture.cmake writes each library's folder with a
# source and a header): a MUTUAL bottom layer, a header-only library, two
# middle libraries, one on top, a header of no library (Loose/Loose.h), and
# the extra link, include or library that FIXTURE_CASE names.
cmake_minimum_required(VERSION 3.25)
project(LayerCheckFixture LANGUAGES C)
include(${TOVIX_CMAKE_DIR}/TovixTargets.cmake)

tovix_layer(0 "bottom" MUTUAL LIBRARIES CoreA CoreB)
tovix_layer(5 "headers" LIBRARIES Head)
tovix_layer(10 "middle" LIBRARIES MidA MidB)
tovix_layer(20 "top" LIBRARIES Top)

function(fixture_include file header)
  file(APPEND ${CMAKE_CURRENT_SOURCE_DIR}/${file} "#include \"${header}\"\n")
endfunction()

# Every include of the clean graph points down or stays in the MUTUAL layer.
fixture_include(CoreA/CoreA.h CoreB/CoreB.h)
fixture_include(CoreB/CoreB.c CoreA/CoreA.h)
fixture_include(Head/Head.h CoreA/CoreA.h)
fixture_include(MidA/MidA.c Head/Head.h)
fixture_include(MidB/MidB.h CoreB/CoreB.h)
fixture_include(Top/Top.c MidA/MidA.h)
fixture_include(Top/Top.h MidB/MidB.h)

tovix_library(CoreA SOURCES CoreA/CoreA.c DEPS CoreB)
tovix_library(CoreB SOURCES CoreB/CoreB.c DEPS CoreA)
tovix_library(Head HEADERS Head/Head.h PUBLIC_DEPS CoreA)
tovix_library(MidA SOURCES MidA/MidA.c DEPS Head CoreA m)
tovix_library(MidB SOURCES MidB/MidB.c PUBLIC_DEPS CoreB)
tovix_library(Top SOURCES Top/Top.c DEPS MidA MidB)

if(FIXTURE_CASE STREQUAL "upward")
  target_link_libraries(MidA PRIVATE Top)
elseif(FIXTURE_CASE STREQUAL "upward_interface")
  target_link_libraries(CoreA INTERFACE MidB)
elseif(FIXTURE_CASE STREQUAL "same_layer")
  target_link_libraries(MidB PUBLIC MidA)
elseif(FIXTURE_CASE STREQUAL "unlisted")
  tovix_library(Stray SOURCES CoreA/CoreA.c DEPS CoreA)
elseif(FIXTURE_CASE STREQUAL "header_only_link")
  target_link_libraries(Head INTERFACE MidA)
elseif(FIXTURE_CASE STREQUAL "include_upward")
  fixture_include(MidA/MidA.h Top/Top.h)
elseif(FIXTURE_CASE STREQUAL "include_same_layer")
  fixture_include(MidB/MidB.c MidA/MidA.h)
elseif(FIXTURE_CASE STREQUAL "include_header_only")
  fixture_include(Head/Head.h MidB/MidB.h)
elseif(FIXTURE_CASE STREQUAL "include_unowned")
  fixture_include(Top/Top.c Loose/Loose.h)
elseif(FIXTURE_CASE STREQUAL "shared_source")
  # A library of its own layer that compiles MidA's source again.
  tovix_layer(15 "second" LIBRARIES Twin)
  tovix_library(Twin SOURCES MidA/MidA.c CoreB/CoreB.c DEPS CoreA)
endif()

tovix_check_layers()
tovix_check_source_owners()

# A tiny project for the layer check's tests (copied as the CMakeLists.txt of
# a fresh folder): a MUTUAL bottom layer, two middle libraries, one on top, and
# the extra link that FIXTURE_CASE names.
cmake_minimum_required(VERSION 3.25)
project(LayerCheckFixture LANGUAGES C)
include(${TOVIX_CMAKE_DIR}/TovixTargets.cmake)

tovix_layer(0 "bottom" MUTUAL LIBRARIES CoreA CoreB)
tovix_layer(10 "middle" LIBRARIES MidA MidB)
tovix_layer(20 "top" LIBRARIES Top)

set(src ${CMAKE_CURRENT_SOURCE_DIR}/Empty.c)
tovix_library(CoreA SOURCES ${src} DEPS CoreB)
tovix_library(CoreB SOURCES ${src} DEPS CoreA)
tovix_library(MidA SOURCES ${src} DEPS CoreA m)
tovix_library(MidB SOURCES ${src} PUBLIC_DEPS CoreB)
tovix_library(Top SOURCES ${src} DEPS MidA MidB)

if(FIXTURE_CASE STREQUAL "upward")
  target_link_libraries(MidA PRIVATE Top)
elseif(FIXTURE_CASE STREQUAL "upward_interface")
  target_link_libraries(CoreA INTERFACE MidB)
elseif(FIXTURE_CASE STREQUAL "same_layer")
  target_link_libraries(MidB PUBLIC MidA)
elseif(FIXTURE_CASE STREQUAL "unlisted")
  tovix_library(Stray SOURCES ${src} DEPS CoreA)
endif()

tovix_check_layers()

# The source owner check. A source file compiles into one library: listed by
# two, it is compiled twice and every symbol it defines is defined twice, and
# which copy a program gets depends on the link order.
# tovix_check_source_owners() runs once every folder is added and stops the
# configure naming each source that more than one library lists.
#
#   tovix_check_source_owners()
#       Fails on every source file listed by two or more tovix_library targets.

function(tovix_check_source_owners)
  get_property(libraries GLOBAL PROPERTY TOVIX_LIBRARIES)
  set(shared)
  foreach(lib IN LISTS libraries)
    get_property(sources GLOBAL PROPERTY TOVIX_SOURCES_${lib})
    if(sources)
      list(REMOVE_DUPLICATES sources)
    endif()
    foreach(src IN LISTS sources)
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      if(DEFINED owners_${rel})
        list(APPEND shared ${rel})
      endif()
      list(APPEND owners_${rel} ${lib})
    endforeach()
  endforeach()
  if(NOT shared)
    return()
  endif()
  list(REMOVE_DUPLICATES shared)
  list(SORT shared)
  set(errors)
  foreach(rel IN LISTS shared)
    set(owners ${owners_${rel}})
    list(POP_BACK owners last)
    list(JOIN owners ", " named)
    list(APPEND errors "${rel} is a source of ${named} and ${last}: a source compiles into one library")
  endforeach()
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "Source owners:\n  ${text}")
endfunction()

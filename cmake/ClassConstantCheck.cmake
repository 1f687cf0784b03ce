# The class constant check. A class-scope `static const` integral constant
# with its value in the class has no definition unless one is written out of
# line: once it is bound to a reference (std::min, std::max), an unoptimised
# or sanitizer build fails to link where the default build's constant folding
# hid it. `static constexpr` is an inline variable and needs none.
#
#   tovix_find_class_constants(<out_var> <root> <folder>...)
#       Sets <out_var> to "<file>:<line>: <declaration>" for every such
#       constant in the C and C++ files below <root>/<folder>.
#   tovix_check_class_constants()
#       Stops the configure on any of them in the checkout.
#   cmake -DCLASS_CONSTANT_ROOT=<dir> -P ClassConstantCheck.cmake
#       The same check over every file below <dir> (for the check's own test).
#
# A regex scan, no compile: comments, literals and preprocessor lines are
# dropped, closed blocks are folded away, and the innermost open block left
# before the declaration decides whether it sits in a class, struct or union.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# A `static const` declaration with a value (its type is CMAKE_MATCH_2), and
# the integral and floating types among those. CMake's regexes take ten
# groups at most: the types are checked apart.
set(TOVIX_STATIC_CONST_REGEX
    "(static[ \t]+const|const[ \t]+static)[ \t]+([A-Za-z_][A-Za-z0-9_: \t]*[A-Za-z0-9_])[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[={]")
set(TOVIX_ARITHMETIC_TYPE_REGEXES
    "^((unsigned|signed|short|long|int|char|bool|float|double|wchar_t|char8_t|char16_t|char32_t)[ \t]*)+$"
    "^(std::)?(size_t|ptrdiff_t|u?int(8|16|32|64|ptr|max)_t|u?int_(fast|least)(8|16|32|64)_t)$"
    "^[US]Int(8|16|32|64)$")

# Whether <prefix> (a file's text up to a declaration) leaves the declaration
# in a class body.
function(tovix_in_class_body out_var prefix)
  # One left-to-right pass drops whichever of comment, string or character
  # literal starts first, so a "//" in a string stays a string.
  string(REGEX REPLACE
         "//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/|\"([^\"\\\\\n]|\\\\.)*\"|'([^'\\\\\n]|\\\\.)*'"
         " " text "\n${prefix}")
  string(REGEX REPLACE "\n[ \t]*#([^\\\\\n]|\\\\.)*" "\n" text "${text}")
  # Fold closed blocks away, innermost first: the open blocks remain.
  set(folded "")
  while(NOT folded STREQUAL text)
    set(folded "${text}")
    string(REGEX REPLACE "{[^{}]*}" " " text "${folded}")
  endwhile()
  string(FIND "${text}" "{" open REVERSE)
  if(open LESS 0)
    set(${out_var} FALSE PARENT_SCOPE)
    return()
  endif()
  # The innermost open block's head: what follows the statement before it.
  string(SUBSTRING "${text}" 0 ${open} head)
  string(REGEX REPLACE ".*[;{}]" "" head "${head}")
  # Template parameter lists say "class" too.
  set(stripped "")
  while(NOT stripped STREQUAL head)
    set(stripped "${head}")
    string(REGEX REPLACE "<[^<>]*>" " " head "${stripped}")
  endwhile()
  set(word "(^|[^A-Za-z0-9_])")
  if(head MATCHES "${word}(class|struct|union)([^A-Za-z0-9_]|$)" AND NOT head MATCHES "${word}enum([^A-Za-z0-9_]|$)")
    set(${out_var} TRUE PARENT_SCOPE)
  else()
    set(${out_var} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(tovix_find_class_constants out_var root)
  set(globs)
  foreach(folder IN LISTS ARGN)
    foreach(ext h hpp hh inl c cc cpp)
      list(APPEND globs ${root}/${folder}/*.${ext})
    endforeach()
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${globs})
  list(SORT files)
  set(found)
  foreach(path IN LISTS files)
    file(READ ${path} content)
    if(NOT content MATCHES "${TOVIX_STATIC_CONST_REGEX}")
      continue()
    endif()
    file(RELATIVE_PATH rel ${root} ${path})
    set(consumed 0)
    set(rest "${content}")
    while(rest MATCHES "${TOVIX_STATIC_CONST_REGEX}")
      set(hit "${CMAKE_MATCH_0}")
      set(type "${CMAKE_MATCH_2}")
      string(FIND "${rest}" "${hit}" at)
      set(arithmetic FALSE)
      foreach(type_regex IN LISTS TOVIX_ARITHMETIC_TYPE_REGEXES)
        if(type MATCHES "${type_regex}")
          set(arithmetic TRUE)
        endif()
      endforeach()
      set(in_class FALSE)
      if(arithmetic)
        math(EXPR at_file "${consumed} + ${at}")
        string(SUBSTRING "${content}" 0 ${at_file} prefix)
        tovix_in_class_body(in_class "${prefix}")
      endif()
      if(in_class)
        string(REGEX MATCHALL "\n" breaks "${prefix}")
        list(LENGTH breaks line)
        math(EXPR line "${line} + 1")
        list(APPEND found "${rel}:${line}: ${hit}")
      endif()
      string(LENGTH "${hit}" hit_length)
      math(EXPR next "${at} + ${hit_length}")
      string(SUBSTRING "${rest}" ${next} -1 rest)
      math(EXPR consumed "${consumed} + ${next}")
    endwhile()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

function(tovix_report_class_constants found)
  if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "Class constants declared `static const`: make them `static constexpr` "
                        "(an inline variable, which no build mode needs defined out of line):\n  ${text}")
  endif()
endfunction()

function(tovix_check_class_constants)
  tovix_find_class_constants(found ${CMAKE_SOURCE_DIR} Runtime PlatformDependent External Managed Tools Tests)
  tovix_report_class_constants("${found}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED CLASS_CONSTANT_ROOT)
  tovix_find_class_constants(found ${CLASS_CONSTANT_ROOT} .)
  tovix_report_class_constants("${found}")
endif()

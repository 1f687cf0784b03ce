# The hardware estimate check. The reciprocal and reciprocal-square-root
# estimate instructions are not specified bit for bit: processors of other
# makers and generations return other bits, so a result that goes through
# one differs between machines in its last bits, and with it a pose, a
# picture, a stored file or a replay. Engine code uses correctly rounded
# square roots and divisions instead. Only benchmarks may use an estimate,
# to time it against the exact form.
#
#   cmake -DESTIMATE_ROOT=<dir> -P HardwareEstimateCheck.cmake
#       Fails naming "<file>:<line>: <text>" for every use below <dir>
#       outside a Benchmarks folder.

cmake_minimum_required(VERSION 3.25)

if(NOT ESTIMATE_ROOT)
  message(FATAL_ERROR "Give -DESTIMATE_ROOT=<folder>")
endif()

# SSE/AVX/AVX-512 intrinsics and GCC builtins of the estimates.
set(estimate_regex "_mm(256|512)?_(mask_|maskz_)?(rsqrt|rcp)(14|28)?_(ss|ps|sd|pd|sh|ph)|__builtin_ia32_(rsqrt|rcp)")

file(GLOB_RECURSE sources RELATIVE ${ESTIMATE_ROOT}
     ${ESTIMATE_ROOT}/*.c ${ESTIMATE_ROOT}/*.cc ${ESTIMATE_ROOT}/*.cpp ${ESTIMATE_ROOT}/*.h ${ESTIMATE_ROOT}/*.hpp
     ${ESTIMATE_ROOT}/*.inl)
set(found "")
foreach(source IN LISTS sources)
  if(source MATCHES "(^|/)(build[^/]*|Benchmarks)/" OR source MATCHES "^\\.")
    continue()
  endif()
  file(STRINGS ${ESTIMATE_ROOT}/${source} lines REGEX "${estimate_regex}")
  if(NOT lines)
    continue()
  endif()
  # The line numbers: read the file once more, counting.
  file(STRINGS ${ESTIMATE_ROOT}/${source} all)
  set(number 0)
  foreach(line IN LISTS all)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${estimate_regex}")
      string(STRIP "${line}" text)
      string(APPEND found "  ${source}:${number}: ${text}\n")
    endif()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "Hardware reciprocal estimates give other bits on other processors; "
                      "use a correctly rounded sqrt and division:\n${found}")
endif()

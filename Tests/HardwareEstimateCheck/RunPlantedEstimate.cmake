# A fixture tree with one estimate in engine code, one in a benchmark and a
# correctly rounded form: the check fails naming exactly the first.
#   cmake -DWORK_DIR=<dir> -DCHECK=<HardwareEstimateCheck.cmake> -P RunPlantedEstimate.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/Runtime/Skin.cpp [[#include <xmmintrin.h>
__m128 Exact(__m128 v) { return _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(v)); }
__m128 Estimate(__m128 v)
{
    return _mm_rsqrt_ps(v);
}
]])
file(WRITE ${WORK_DIR}/Runtime/Benchmarks/SkinBench.cpp [[__m128 Fast(__m128 v) { return _mm_rcp_ps(v); }
]])
execute_process(COMMAND ${CMAKE_COMMAND} -DESTIMATE_ROOT=${WORK_DIR} -P ${CHECK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
file(REMOVE_RECURSE ${WORK_DIR})
if(rc EQUAL 0)
  message(FATAL_ERROR "The check passed a planted estimate:\n${out}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
string(FIND "${flat}" "Runtime/Skin.cpp:5: return _mm_rsqrt_ps(v);" at)
string(FIND "${flat}" "SkinBench" bench)
if(at LESS 0 OR NOT bench LESS 0)
  message(FATAL_ERROR "The check did not name exactly the planted estimate:\n${out}")
endif()

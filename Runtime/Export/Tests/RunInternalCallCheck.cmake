# CASE engine: the engine assembly must match the registered calls exactly.
# CASE faulty: the faulty fixture must fail with one report per planted fault.
if(CASE STREQUAL "engine")
  execute_process(COMMAND ${LISTER} OUTPUT_FILE ${WORK}/registered_internal_calls.txt RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "list_internal_calls failed: ${listed}")
  endif()
  execute_process(COMMAND ${MONO} ${CHECKER} ${ENGINE} ${WORK}/registered_internal_calls.txt
                  RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "the engine assembly's externs do not match the registered calls")
  endif()
else()
  execute_process(COMMAND ${MONO} ${CHECKER} ${FAULTY} ${FAULTY_CALLS}
                  RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(checked EQUAL 0)
    message(FATAL_ERROR "the check passed a fixture full of faults")
  endif()
  foreach(expected
      "Faulty.Calls::NeverRegistered: declared extern but never registered"
      "Faulty.Calls::WrongCount: declared with 2 parameters, registered with 3"
      "Faulty.Calls::Overloaded: two externs share one registered name"
      "Faulty.Calls::INTERNAL_get_value: the result of an INTERNAL_get_ call must be an out parameter"
      "Faulty.Calls::INTERNAL_CALL_ByValue: value type parameter 'v' must go by ref"
      "Faulty.Calls::INTERNAL_CALL_OutArgument: parameter 'v' goes into the engine and must be ref, not out"
      "Faulty.Calls::ReturnsValue: returns a value type; the result must come back through a final out parameter"
      "Faulty.Calls::OnlyRegistered: registered but no extern declares it"
      "Faulty.Calls::Twice: registered twice")
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "missing report: ${expected}")
    endif()
  endforeach()
  string(FIND "${err}" "Faulty.Calls::ResultSlot" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "a final out result was reported: ${err}")
  endif()
endif()

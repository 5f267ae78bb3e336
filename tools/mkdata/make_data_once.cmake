# Builds the program folder's data folder with mkdata unless it exists: a user's data is never
# overwritten. Called with -DMKDATA=<mkdata executable> -DDATA=<data folder>.
if(EXISTS "${DATA}")
  return()
endif()
execute_process(COMMAND "${MKDATA}" "${DATA}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mkdata could not build ${DATA}")
endif()

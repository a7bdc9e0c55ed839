# Shows that the reference build catches a public member without a comment: copies the
# headers, adds one undocumented public operation to TJGdata, runs doxygen, and fails
# unless doxygen failed and named it.  cmake -DSRC=… -DWORK=… -DDOXYGEN=… -P this file
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/util ${WORK}/gaibu)
file(COPY ${SRC}/util/MyFunc.h ${SRC}/util/platform.h DESTINATION ${WORK}/util)
file(READ ${SRC}/gaibu/JwwGaibu.h header)
string(REPLACE "class TJGdata {\n public:\n" "class TJGdata {\n public:\n  void S_Undocumented();\n"
       changed "${header}")
if(changed STREQUAL header)
  message(FATAL_ERROR "reference-check: no public part of TJGdata found to add to")
endif()
file(WRITE ${WORK}/gaibu/JwwGaibu.h "${changed}")

function(run_doxygen src out result log)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env T572_REF_SRC=${src} T572_REF_OUT=${out}
                          T572_REF_VERSION=0 T572_REF_MAIN=${SRC}/tools/sdk/mainpage.dox
                          T572_REF_EXAMPLES=${SRC}/examples/template
                          ${DOXYGEN} ${SRC}/tools/sdk/Doxyfile
                  RESULT_VARIABLE rc OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(${result} ${rc} PARENT_SCOPE)
  set(${log} "${o}${e}" PARENT_SCOPE)
endfunction()

run_doxygen(${WORK} ${WORK}/out rc log)
if(rc EQUAL 0)
  message(FATAL_ERROR "reference-check: doxygen passed a public member without a comment:\n${log}")
endif()
if(NOT log MATCHES "S_Undocumented")
  message(FATAL_ERROR "reference-check: doxygen failed, but not on the undocumented member:\n${log}")
endif()
message(STATUS "reference-check: doxygen refused the undocumented S_Undocumented, as it should")
file(REMOVE_RECURSE ${WORK})

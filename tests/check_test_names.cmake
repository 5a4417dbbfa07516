# Fails when a ctest name carries an object's bytes: gtest names a case whose
# parameter has no printer (PrintTo) by the parameter's bytes, addresses
# included, so the name changes with every build.
#
#   cmake -DCTEST=<ctest> -DBUILD_DIR=<build folder> -P check_test_names.cmake

execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${BUILD_DIR}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status}):\n${listing}")
endif()
# The listing must hold gtest's parameterised cases, or this would check nothing.
if(NOT listing MATCHES "Test +#[0-9]+: [A-Za-z0-9_]+/[A-Za-z0-9_]+\\.[A-Za-z0-9_]+/")
  message(FATAL_ERROR "ctest -N lists no parameterised gtest case:\n${listing}")
endif()
string(REGEX MATCHALL "[^\n]*[0-9]+-byte object[^\n]*" carrying "${listing}")
if(carrying)
  list(JOIN carrying "\n" lines)
  message(FATAL_ERROR "test names carrying object bytes (give the parameter a PrintTo):\n${lines}")
endif()

# The API reference of the installed headers (tools/sdk/Doxyfile), as the target
# "reference": build/<folder>/reference/index.html. Doxygen fails on any public member
# without a comment. Without doxygen on the machine there is no such target.
find_program(T572_DOXYGEN doxygen)
if(NOT T572_DOXYGEN)
  return()
endif()
set(T572_REFERENCE_DIR ${PROJECT_BINARY_DIR}/reference)
add_custom_target(reference
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${T572_REFERENCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E env T572_REF_SRC=${PROJECT_SOURCE_DIR}
          T572_REF_OUT=${PROJECT_BINARY_DIR} T572_REF_VERSION=${PROJECT_VERSION}
          T572_REF_MAIN=${PROJECT_SOURCE_DIR}/tools/sdk/mainpage.dox
          T572_REF_EXAMPLES=${PROJECT_SOURCE_DIR}/examples/template
          ${T572_DOXYGEN} ${PROJECT_SOURCE_DIR}/tools/sdk/Doxyfile
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "API reference: ${T572_REFERENCE_DIR}/index.html"
  VERBATIM)

if(T572_TESTS)
  # The reference builds from the headers as they are, and fails when one public member
  # has no comment.
  add_test(NAME reference_builds COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR}
           --target reference)
  add_test(NAME reference_fails_undocumented
           COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}
                   -DWORK=${PROJECT_BINARY_DIR}/reference-check -DDOXYGEN=${T572_DOXYGEN}
                   -P ${PROJECT_SOURCE_DIR}/cmake/reference-check.cmake)
  set_tests_properties(reference_builds reference_fails_undocumented
                       PROPERTIES RESOURCE_LOCK reference)
endif()

if(T572_TESTS)
  # The kit's CMake refuses Visual Studio's compilers at configure time, saying what to use.
  add_test(NAME kit_refuses_msvc
           COMMAND ${CMAKE_COMMAND} -DMSVC=1 -P ${PROJECT_SOURCE_DIR}/cmake/t572-compiler.cmake)
  set_tests_properties(kit_refuses_msvc PROPERTIES
    PASS_REGULAR_EXPRESSION "needs GCC or Clang.*MSYS2 MINGW32.*mingw-w64-i686-gcc")
endif()

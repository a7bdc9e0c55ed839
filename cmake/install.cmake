# The transform library for other projects: headers kept in their folders (so that
# #include "gaibu/JwwGaibu.h" works), the static libraries myfunc and jwwgaibu, and the
# CMake package t572 with the targets t572::myfunc, t572::jwwgaibu and t572::warnings.
#
#   find_package(t572 REQUIRED)
#   target_link_libraries(mytransform PRIVATE t572::jwwgaibu)

# Warnings for a transform's own code, offered: link t572::warnings to have them.
add_library(t572_warnings INTERFACE)
set_target_properties(t572_warnings PROPERTIES EXPORT_NAME warnings)
target_compile_options(t572_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wconversion -Wshadow>)

# The same names for a project that adds this one as a subdirectory.
add_library(t572::myfunc ALIAS myfunc)
add_library(t572::jwwgaibu ALIAS jwwgaibu)
add_library(t572::warnings ALIAS t572_warnings)

option(T572_INSTALL "Install the transform library and its CMake package" ${T572_IS_TOP})
if(NOT T572_INSTALL)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(T572_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/t572)

install(FILES ${PROJECT_SOURCE_DIR}/util/MyFunc.h ${PROJECT_SOURCE_DIR}/util/platform.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/util COMPONENT t572_dev)
install(FILES ${PROJECT_SOURCE_DIR}/gaibu/JwwGaibu.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gaibu COMPONENT t572_dev)
install(TARGETS myfunc jwwgaibu t572_warnings EXPORT t572Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT t572_dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT t572Targets NAMESPACE t572:: FILE t572Targets.cmake
        DESTINATION ${T572_CMAKE_DIR} COMPONENT t572_dev)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/t572Config.cmake.in
                              ${PROJECT_BINARY_DIR}/t572Config.cmake
                              INSTALL_DESTINATION ${T572_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/t572ConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/t572Config.cmake ${PROJECT_BINARY_DIR}/t572ConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/t572-compiler.cmake
        DESTINATION ${T572_CMAKE_DIR} COMPONENT t572_dev)

# The library, its headers, a pkg-config file and a CMake package. Both descriptions are relocatable.

include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/redozuzo)

install(TARGETS redozuzo EXPORT redozuzo)
install(DIRECTORY include/redozuzo ${REDOZUZO_GENERATED_INCLUDE_DIR}/redozuzo TYPE INCLUDE)

install(EXPORT redozuzo NAMESPACE redozuzo:: FILE redozuzoConfig.cmake DESTINATION ${package_dir})
write_basic_package_version_file(redozuzoConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/redozuzoConfigVersion.cmake DESTINATION ${package_dir})

file(RELATIVE_PATH PC_TO_INCLUDEDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/redozuzo.pc.in redozuzo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/redozuzo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

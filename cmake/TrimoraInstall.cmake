# Installs what an outside C or C++ program needs to use the library: both headers, both
# shared libraries, a pkg-config file and a CMake package (find_package(Trimora)). All of
# it is the install component "Trimora", so it can be installed alone
# (cmake --install BUILD --component Trimora).
include(CMakePackageConfigHelpers)

install(TARGETS Trimora globalmem EXPORT TrimoraTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Trimora
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Trimora
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Trimora
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES library/include/trimora.h platform/globalmem/include/globalmem.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Trimora)
install(EXPORT TrimoraTargets NAMESPACE Trimora::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Trimora COMPONENT Trimora)

configure_package_config_file(cmake/TrimoraConfig.cmake.in
  "${PROJECT_BINARY_DIR}/TrimoraConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Trimora)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/TrimoraConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/TrimoraConfig.cmake"
              "${PROJECT_BINARY_DIR}/TrimoraConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Trimora COMPONENT Trimora)

# pkg-config file: its prefix is found from its own place, since the prefix may be chosen
# only at install time (cmake --install --prefix).
file(RELATIVE_PATH TRIMORA_PC_PREFIX_FROM_PCDIR
  "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(cmake/trimora.pc.in "${PROJECT_BINARY_DIR}/trimora.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/trimora.pc"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Trimora)

# cmake --build --preset win32 --target package
#   -> spidemo-<version>-win32.zip: spidemo.exe and README at the top, the
#      stand-in LYNTOX.DLL and lyntosim.exe in a folder of their own so that a
#      user with the real adapter does not copy ours by mistake.
install(TARGETS spidemo RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.md)
install(TARGETS lyntox LIBRARY DESTINATION simulator RUNTIME DESTINATION simulator)
install(TARGETS lyntosim RUNTIME DESTINATION simulator)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME spidemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "spidemo-${PROJECT_VERSION}-win32")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)

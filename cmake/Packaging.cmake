# ./scripts/package.sh (or cmake --build --preset package --target package)
#   -> spidemo-<version>-win32.zip, unpacking into one folder of that name:
#      spidemo.exe, spixfer.exe and the users' README.txt at the top, the stand-in
#      LYNTOX.DLL and lyntosim.exe in simulator/, so that a user with the real
#      adapter does not copy ours by mistake. Every binary is stripped.
install(TARGETS spidemo spixfer RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/package-README.md DESTINATION . RENAME README.txt)
install(TARGETS lyntox LIBRARY DESTINATION simulator RUNTIME DESTINATION simulator)
install(TARGETS lyntosim RUNTIME DESTINATION simulator)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME spidemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "spidemo-${PROJECT_VERSION}-win32")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# `cpack` in a build folder (or its `package` target) makes the Debian package of that build's
# programs through scripts/package, so there is one way the package is put together.
set(CPACK_GENERATOR External)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_EXTERNAL_ENABLE_STAGING OFF)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CPackDebian.cmake)
set(CPACK_VANTOREL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_VANTOREL_BUILD_DIR ${PROJECT_BINARY_DIR})
include(CPack)

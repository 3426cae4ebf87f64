# Run by cpack's External generator: scripts/package over the programs of the build folder.
execute_process(
  COMMAND ${CPACK_VANTOREL_SOURCE_DIR}/scripts/package --build ${CPACK_VANTOREL_BUILD_DIR} --out ${CPACK_PACKAGE_DIRECTORY}
  OUTPUT_VARIABLE deb OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "scripts/package failed (${result})")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${deb})

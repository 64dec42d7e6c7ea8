# trimora_add_gtest(NAME <target> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program, its cases registered with CTest one by one. Tests find the
# third-party suites through TRIMORA_TESTDATA_DIR and the repository through
# TRIMORA_SOURCE_DIR.
function(trimora_add_gtest)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
  target_compile_definitions(${ARG_NAME} PRIVATE
    TRIMORA_TESTDATA_DIR="${TRIMORA_TESTDATA_DIR}"
    TRIMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRIMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Value-parameterised cases keep the names their name generators give (or the index):
  # gtest's print of a parameter without a printer is its raw bytes, addresses among them,
  # which would give a case a new CTest name on every build.
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# trimora_add_qtest(NAME <target> SOURCES <files...> LIBS <targets...>)
# One Qt Test program of GUI tests, run as one CTest case on the offscreen platform.
function(trimora_add_qtest)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} Qt6::Test)
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
  target_include_directories(${ARG_NAME} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
  target_compile_definitions(${ARG_NAME} PRIVATE
    TRIMORA_TESTDATA_DIR="${TRIMORA_TESTDATA_DIR}"
    TRIMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TRIMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Native Linux build: logic with sanitizers, GoogleTest, the package builder, fuzzers.
if(QL_COVERAGE)
  # make coverage builds this kind with GCC and gcov instead: no sanitizers (they would only slow
  # the run; the ordinary build keeps them), and the fuzzers replay their corpora (tests/fuzz).
  set(QL_SANITIZE "")
  add_compile_options(-Wall -Wextra -g -O0)
else()
  set(QL_SANITIZE "-fsanitize=address,undefined" "-fno-sanitize-recover=all" "-fno-omit-frame-pointer")
  add_compile_options(-Wall -Wextra -gline-tables-only -O1)
endif()

add_library(qlcore STATIC ${QL_CORE_SOURCES})
target_include_directories(qlcore PUBLIC ${QL_ROOT}/src ${QL_ROOT}/resources)
target_compile_options(qlcore PRIVATE ${QL_SANITIZE})
if(NOT QL_COVERAGE)
  target_link_options(qlcore PUBLIC -fsanitize=address,undefined)
endif()

# The package builder, without sanitizers so that it builds and runs fast for release engineers.
add_library(qlcore_plain STATIC ${QL_CORE_SOURCES})
target_include_directories(qlcore_plain PUBLIC ${QL_ROOT}/src ${QL_ROOT}/resources)
add_subdirectory(${QL_ROOT}/tools/cabtool tools/cabtool)

# The distribution's GoogleTest, built once by Debian: compiling it again cost every clean build
# about ten seconds of a processor, on a machine that make test keeps busy throughout.
find_package(GTest REQUIRED CONFIG)
add_library(gtest_main INTERFACE)
target_link_libraries(gtest_main INTERFACE GTest::gtest_main)

add_subdirectory(${QL_ROOT}/tests/support tests/support)
add_subdirectory(${QL_ROOT}/tests/unit tests/unit)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR QL_COVERAGE)
  add_subdirectory(${QL_ROOT}/tests/fuzz tests/fuzz)
endif()
add_subdirectory(${QL_ROOT}/tests/hardening tests/hardening)
ql_coverage(qlcore qlcore_plain cabtool)

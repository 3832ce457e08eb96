# GoogleTest programs for the Win32 platform layer and resources, run under Wine by CTest.
add_compile_options(-Wall -Wextra -O1)
add_link_options(-static)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} --codepage=65001")

add_library(qlcore STATIC ${QL_CORE_SOURCES})
target_include_directories(qlcore PUBLIC ${QL_ROOT}/src ${QL_ROOT}/resources)
add_subdirectory(${QL_ROOT}/src/platform/win32 platform)

set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
add_subdirectory(${QL_ROOT}/tests/win tests/win)
add_subdirectory(${QL_ROOT}/tests/win-resources tests/win-resources)
# Under make coverage, the product code that these programs carry: the platform layer, the logic,
# and the framework, delay-load resolver, entry and allocation compiled into the test programs.
ql_coverage(qlcore qlwin32 win_tests delayload_tests oom_probe)

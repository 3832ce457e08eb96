# The product and its Windows companions, cross-built for 32-bit Windows.
include(${CMAKE_CURRENT_LIST_DIR}/win-flags.cmake)
# Link-time optimisation: the product's code is optimised for size as one whole (about 2.5 KB
# less than file by file). No time stamp in the PE header: two builds of one commit are byte for
# byte the same.
if(QL_COVERAGE)
  # make coverage: the same code unoptimised for gcov, so no link-time optimisation and no
  # stripping; this variant has no size limit to keep.
  add_compile_options(-Wall -Wextra ${QL_SIZE_FLAGS})
  add_link_options(-static)
else()
  add_compile_options(-Wall -Wextra ${QL_SIZE_FLAGS} -flto)
  add_link_options(-static -s -Wl,--gc-sections -flto -Wl,--no-insert-timestamp)
endif()
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} --codepage=65001")

add_library(qlcore STATIC ${QL_CORE_SOURCES})
target_include_directories(qlcore PUBLIC ${QL_ROOT}/src ${QL_ROOT}/resources)
add_subdirectory(${QL_ROOT}/src/platform/win32 platform)
add_subdirectory(${QL_ROOT}/src/app app)           # Install.exe: framework, frame, pages, resources
add_subdirectory(${QL_ROOT}/tools/cabtool tools/cabtool)
# Install.exe's code pushes call arguments (win-flags.cmake); every program that links it is
# linked with the frame guard, which measures the frames in the link-time optimisation (so not
# in the coverage variant, which keeps the stack probes). cabtool links qlcore too.
if(NOT QL_COVERAGE)
  target_compile_options(qlcore PRIVATE ${QL_PUSH_ARGS_FLAGS})
  target_compile_options(qlwin32 PRIVATE ${QL_PUSH_ARGS_FLAGS})
  if(TARGET Install)
    target_compile_options(Install PRIVATE ${QL_PUSH_ARGS_FLAGS})
    target_link_options(Install PRIVATE ${QL_FRAME_GUARD})
  endif()
  if(TARGET cabtool)
    target_link_options(cabtool PRIVATE ${QL_FRAME_GUARD})
  endif()
endif()
add_subdirectory(${QL_ROOT}/demo demo)
add_subdirectory(${QL_ROOT}/tests/e2e tests/e2e)
# The product and its package builder count under make coverage; the demo and the driver do not.
ql_coverage(qlcore qlwin32 Install cabtool)

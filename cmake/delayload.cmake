# ql_delay_libraries(<var>): the delay-load import libraries of src/app/delayload/*.def, made in
# the current binary folder, their paths in <var>; a target ql_delay_libs makes them. Install.exe
# links them, and so does the resolver's test, whose calls go through their import slots.
function(ql_delay_libraries var)
  set(libs)
  foreach(dll comctl32 comdlg32 ole32 shell32)
    set(def ${QL_ROOT}/src/app/delayload/${dll}.def)
    set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${dll}_delay.a)
    # The library's module handle starts as zero: kept in .bss, the program needs no .data
    # section for it (512 bytes of file).
    add_custom_command(OUTPUT ${lib}
                       COMMAND ${CMAKE_DLLTOOL} -k -d ${def} -y ${lib}
                       COMMAND ${CMAKE_OBJCOPY} --rename-section .data=.bss,alloc ${lib}
                       DEPENDS ${def} COMMENT "delay-load library for ${dll}")
    list(APPEND libs ${lib})
  endforeach()
  add_custom_target(ql_delay_libs DEPENDS ${libs})
  set(${var} ${libs} PARENT_SCOPE)
endfunction()

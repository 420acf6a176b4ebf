# kt_test_imports(NAME PROGRAM): a test that PROGRAM (a Windows .exe of the
# mingw build) imports only functions of tools/win98_nt4_imports.txt, read
# from its import table with the cross toolchain's objdump.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(KT_WIN_IMPORTS_ALLOWED ${CMAKE_CURRENT_LIST_DIR}/../tools/win98_nt4_imports.txt)
function(kt_test_imports name program)
  add_test(NAME ${name}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/check_imports.py ${CMAKE_OBJDUMP}
            ${program} ${KT_WIN_IMPORTS_ALLOWED})
endfunction()

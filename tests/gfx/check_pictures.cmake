# cmake -DPYTHON=python3 -DASSETS=assets -DOUT=dir -P check_pictures.cmake
# Each generator draws its pictures anew into OUT; every one must equal the
# PNG committed beside the generator, byte for byte.
foreach(generator installer/make_pictures.py flags/make_flags.py)
  cmake_path(GET generator PARENT_PATH folder)
  set(out ${OUT}/${folder})
  file(REMOVE_RECURSE ${out})
  file(MAKE_DIRECTORY ${out})
  execute_process(COMMAND ${PYTHON} -B ${ASSETS}/${generator} ${out} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${generator} failed with status ${status}")
  endif()
  file(GLOB pictures RELATIVE ${out} ${out}/*.png)
  if(NOT pictures)
    message(FATAL_ERROR "${generator} drew no picture")
  endif()
  foreach(picture IN LISTS pictures)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${out}/${picture} ${ASSETS}/${folder}/${picture}
                    RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "${ASSETS}/${folder}/${picture} is not what ${generator} draws now (${out}/${picture}); "
                          "if the new picture is right, run: python3 ${ASSETS}/${generator}")
    endif()
  endforeach()
endforeach()

# cmake -DSCENES=gfx_scenes -DOUT=dir -DDOCS=docs -P check_scenes.cmake
# The screenshots in docs/ are what the toolkit draws today.
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${SCENES} ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gfx_scenes failed with status ${status}")
endif()
foreach(name gfx_button_up gfx_button_down gfx_list gfx_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name}.png ${DOCS}/${name}.png
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${DOCS}/${name}.png is not what the toolkit draws now (${OUT}/${name}.png); "
                        "look at the new picture and, if it is right, copy it with: gfx_scenes ${DOCS}")
  endif()
endforeach()

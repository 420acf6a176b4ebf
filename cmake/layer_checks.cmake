# Each probe in tests/layers is compiled with a layer's own include roots and
# those of what it links (never the tests' full view): the allowed one
# builds; every other one includes a header its layer may not see, and the
# build stops naming that header.
function(kt_layer_probe layer_target source header)
  get_filename_component(name ${source} NAME_WE)
  add_library(layer_probe_${name} OBJECT EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/layers/${source})
  set_target_properties(layer_probe_${name} PROPERTIES INCLUDE_DIRECTORIES
                        "$<TARGET_PROPERTY:${layer_target},INCLUDE_DIRECTORIES>")
  add_test(NAME layers.${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target layer_probe_${name})
  set_tests_properties(layers.${name} PROPERTIES LABELS layers RESOURCE_LOCK build_tree)
  if(header)
    string(REPLACE "." "\\." pattern ${header})
    set_tests_properties(layers.${name} PROPERTIES PASS_REGULAR_EXPRESSION
                         "${pattern}'?(: No such file or directory| file not found)")
  endif()
endfunction()
kt_layer_probe(kt_extract allowed_in_extract.cpp "")
kt_layer_probe(kt_extract extract_includes_flow.cpp flow/screens.h)
kt_layer_probe(kt_flow flow_includes_machine.cpp platform/machine/machine.h)
kt_layer_probe(kt_flow flow_includes_gfx_internal.cpp gfx/widget_internal.h)
kt_layer_probe(kt_gfx gfx_includes_extract.cpp extract/extract.h)

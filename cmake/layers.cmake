# Layers by construction. Each layer of the installer (and each part of the
# platform the tools use) gets two include roots in the build folder:
#   layers/<name>/private  its whole folder, seen only by its own sources
#   layers/<name>/public   only the headers it names, seen by what links it
# Both keep the "<folder>/<header>.h" spelling of the sources, so an include
# the architecture forbids (extract including a flow header, flow a
# platform internal) is a missing file, and the build stops there.
set(KT_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# kt_layer_roots(NAME FOLDER [PUBLIC header...]): FOLDER under install/.
function(kt_layer_roots name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PUBLIC")
  set(base ${KT_LAYERS_DIR}/${name})
  file(REMOVE_RECURSE ${base})
  cmake_path(GET folder PARENT_PATH parent)
  file(MAKE_DIRECTORY ${base}/private/${parent} ${base}/public/${folder})
  file(CREATE_LINK ${KT_INSTALL_SOURCES}/${folder} ${base}/private/${folder} SYMBOLIC)
  foreach(header IN LISTS arg_PUBLIC)
    if(NOT EXISTS ${KT_INSTALL_SOURCES}/${folder}/${header})
      message(FATAL_ERROR "layer ${name}: no header ${folder}/${header}")
    endif()
    cmake_path(GET header PARENT_PATH sub)
    file(MAKE_DIRECTORY ${base}/public/${folder}/${sub})
    file(CREATE_LINK ${KT_INSTALL_SOURCES}/${folder}/${header} ${base}/public/${folder}/${header} SYMBOLIC)
  endforeach()
endfunction()

# kt_layer(TARGET NAME): the target's sources see the layer's folder; what
# links the target sees the layer's public headers.
function(kt_layer target name)
  target_include_directories(${target} PRIVATE ${KT_LAYERS_DIR}/${name}/private PUBLIC ${KT_LAYERS_DIR}/${name}/public)
endfunction()

# kt_layer_public(TARGET NAME): the target sees only the layer's public
# headers (a part that is no layer's own, such as generated pictures).
function(kt_layer_public target name)
  target_include_directories(${target} PRIVATE ${KT_LAYERS_DIR}/${name}/public)
endfunction()

# The layers, from the bottom. The platform shows the installer its services
# (pc.h), the one ASCII upper-casing and the one CRC-32, nothing else; the tools also read
# CDs by its DOS rules and take the DAC's colour levels.
kt_layer_roots(platform platform PUBLIC pc.h ascii_case.h crc32.h)
kt_layer_roots(platform_tools platform PUBLIC pc.h ascii_case.h crc32.h dos/cp437.h dos/disk_space.h dos/dos_console.h
               dos/dos_files.h dos/dos_handles.h dos/dos_names.h dos/dos_path_calls.h dos/dos_search.h dos/drives.h
               host/host_fs.h iso/cd_images.h vga/dac_level.h)
kt_layer_roots(spine spine PUBLIC build.h fatal_error.h message_numbers.h screen_note.h screen_numbers.h state.h text.h)
kt_layer_roots(gfx gfx PUBLIC display.h font.h input.h palette.h text_layout.h widgets.h)
kt_layer_roots(lang lang PUBLIC lang.h)
kt_layer_roots(extract extract PUBLIC archive_format.h decode_engine.h extract.h unpack_driver.h)
kt_layer_roots(flow flow)

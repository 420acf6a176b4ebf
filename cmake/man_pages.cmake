# The man pages, one per installed command (build/man/<command>.1), made by
# help2man from the program's own --help and --version, so that a page says
# what the program says. Each program runs as a copy under the name it is
# installed as, since it names itself after its file.
# Gives KT_MAN_PAGES: the pages, empty where help2man is missing.
set(KT_MAN_PAGES "")
if(CMAKE_CROSSCOMPILING)
  return()
endif()
find_program(KT_HELP2MAN help2man)
if(NOT KT_HELP2MAN)
  message(STATUS "help2man not found: the install has no man pages")
  return()
endif()
set(kt_man ${CMAKE_BINARY_DIR}/man)

# kt_man_page(TARGET COMMAND SUMMARY [help2man options]): the page of
# TARGET's program installed as COMMAND; SUMMARY is the NAME line's text.
function(kt_man_page target command summary)
  set(page ${kt_man}/${command}.1)
  set(program ${kt_man}/programs/${command})
  set(see_also "")
  foreach(other IN LISTS KT_INSTALLER_COMMANDS ITEMS cmptool)
    if(NOT other STREQUAL command)
      string(APPEND see_also ".BR ${other} (1),\n")
    endif()
  endforeach()
  set(include ${kt_man}/${command}.h2m)
  file(WRITE ${include}.new
       "[SEE ALSO]\n${see_also}and README.md and docs/ in share/doc/kestrane-cd below the prefix the programs are\n"
       "installed in (/usr/share/doc/kestrane-cd from the Debian package).\n")
  file(COPY_FILE ${include}.new ${include} ONLY_IF_DIFFERENT)
  file(REMOVE ${include}.new)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kt_man}/programs
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${program}
    COMMAND ${KT_HELP2MAN} --no-info --section=1 --name=${summary} --include=${include} ${ARGN} --output=${page}
            ${program}
    DEPENDS ${target} ${include}
    COMMENT "Writing the man page ${command}.1"
    VERBATIM)
  set(KT_MAN_PAGES ${KT_MAN_PAGES} ${page} PARENT_SCOPE)
endfunction()

foreach(build IN LISTS KT_INSTALLER_BUILDS)
  kt_man_page(installer_${build} ${KT_BUILD_${build}_COMMAND}
              "install ${KT_BUILD_${build}_GAME} from its CD (${KT_BUILD_${build}_TITLE})")
endforeach()
kt_man_page(cmptool cmptool
            "make, list, test and unpack the Kestrane CD's archives, check a CD, verify or uninstall a game")
add_custom_target(man_pages ALL DEPENDS ${KT_MAN_PAGES})

# The Windows build's programs and what goes beside them: the data files (from the host
# build) in bin/, as in the zip and the installer that scripts/windows package makes from
# this install: zapnik.exe, zapnik.com, zapnik.scr, zapnik-image.exe, znk.001-003, and
# README.txt, LICENSE.txt, COPYRIGHT.txt (the font's licence too) and GPL-2.txt with Windows'
# line ends. The installer's script (windows-installer.nsi) is filled in here.
set(windows_data)
foreach(file znk.001 znk.002 znk.003)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/bin/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZAPNIK_HOST_BUILD}/data/${file} ${CMAKE_BINARY_DIR}/bin/${file}
    DEPENDS ${ZAPNIK_HOST_BUILD}/data/${file}
    COMMENT "Putting ${file} beside the programs")
  list(APPEND windows_data ${CMAKE_BINARY_DIR}/bin/${file})
endforeach()
add_custom_target(zapnik_windows_data ALL DEPENDS ${windows_data})

set(ZAPNIK_GPL2 /usr/share/common-licenses/GPL-2 CACHE FILEPATH "The GNU GPL version 2, shipped with the programs")
set(windows_docs ${CMAKE_BINARY_DIR}/package-docs)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt ${windows_docs}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${windows_docs}/LICENSE.txt COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${windows_docs}/COPYRIGHT.txt COPYONLY)
configure_file(${ZAPNIK_GPL2} ${windows_docs}/GPL-2.txt COPYONLY)
foreach(name LICENSE COPYRIGHT GPL-2)  # Notepad of old shows a line feed alone as no line end
  file(READ ${windows_docs}/${name}.txt text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${windows_docs}/${name}.txt "${text}")
endforeach()

install(TARGETS zapnik zapnik-com zapnik-scr zapnik-image RUNTIME DESTINATION .)
install(FILES ${windows_data} DESTINATION .)
install(FILES ${windows_docs}/README.txt ${windows_docs}/LICENSE.txt ${windows_docs}/COPYRIGHT.txt
              ${windows_docs}/GPL-2.txt DESTINATION .)

get_property(ZAPNIK_WINDOWS_ICON GLOBAL PROPERTY ZAPNIK_WINDOWS_ICON)
set(ZAPNIK_WINDOWS_VERSION ${PROJECT_VERSION}.0)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-installer.nsi ${CMAKE_BINARY_DIR}/windows-installer.nsi @ONLY)

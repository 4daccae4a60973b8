# The launchers (the game's and the screensaver's), made as they are installed, for the prefix
# given then (cmake --install --prefix, the package's /usr): they start the game by its name
# where its folder is on the PATH of every desktop session (/usr/games, /usr/local/bin), and
# by its full path everywhere else, since a desktop does not find ~/.local/bin/zapnik by name
# when ~/.local/bin is not on its PATH. Included by desktop/CMakeLists.txt's install code,
# which sets ZAPNIK_GAMEDIR, ZAPNIK_APPLICATIONS (each relative to the prefix, or absolute)
# and ZAPNIK_LAUNCHERS (the folder of the .desktop.in files).

# A folder as the prefix makes it, absolute and without a trailing slash.
function(zapnik_installed_folder folder out)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  cmake_path(NORMAL_PATH folder)
  string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

zapnik_installed_folder("${ZAPNIK_GAMEDIR}" game_folder)
zapnik_installed_folder("${ZAPNIK_APPLICATIONS}" applications)
# Debian's PATH for every user (/etc/login.defs' ENV_PATH), which every session starts with.
set(on_every_path /usr/local/bin /usr/bin /bin /usr/local/games /usr/games)
list(FIND on_every_path "${game_folder}" on_path)  # not IN_LIST: install scripts run under old policies
if(NOT on_path EQUAL -1)
  set(ZAPNIK_TRYEXEC zapnik)
  set(ZAPNIK_EXEC zapnik)
else()
  set(program "${game_folder}/zapnik")
  string(ASCII 10 newline)
  string(ASCII 13 return)
  string(ASCII 9 tab)
  foreach(c "${newline}" "${return}" "${tab}")
    string(FIND "${program}" "${c}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "A launcher cannot name ${program}: its folder's name holds a line break or a tab")
    endif()
  endforeach()
  # A desktop entry's string escapes a backslash; Exec's program is also quoted when it holds
  # a character the desktop entry's command line reserves, and its per cents are doubled.
  string(REPLACE "\\" "\\\\" ZAPNIK_TRYEXEC "${program}")
  set(exec "${program}")
  if(exec MATCHES "[^-A-Za-z0-9/._+,@=:]")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" ZAPNIK_EXEC "${exec}")
endif()

foreach(launcher "zapnik.desktop.in|zapnik.desktop" "zapnik-screensaver.desktop.in|screensavers/zapnik.desktop")
  string(REPLACE "|" ";" launcher "${launcher}")
  list(GET launcher 0 source)
  list(GET launcher 1 name)
  file(READ "${ZAPNIK_LAUNCHERS}/${source}" text)
  string(CONFIGURE "${text}" text @ONLY)
  set(installed "${applications}/${name}")
  message(STATUS "Installing: $ENV{DESTDIR}${installed}")
  get_filename_component(folder "$ENV{DESTDIR}${installed}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(WRITE "$ENV{DESTDIR}${installed}" "${text}")
  file(CHMOD "$ENV{DESTDIR}${installed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
endforeach()

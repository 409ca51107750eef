# Run by `cmake --install` and cpack (packaging/CMakeLists.txt): installs the desktop entry with
# the command for the prefix it installs into. In /usr and /usr/local, whose bin folders are on
# every session's PATH, invmap is started by its name, as Debian's packages do; elsewhere
# (~/.local, /opt/invmap) by its full path, so that the menu finds it whatever the PATH.
if(IS_ABSOLUTE "${INVMAP_BINDIR}")
    set(program "${INVMAP_BINDIR}/invmap")
else()
    set(program "${CMAKE_INSTALL_PREFIX}/${INVMAP_BINDIR}/invmap")
endif()
if(program MATCHES "^/usr(/local)?/bin/invmap$")
    set(command invmap)
else()
    # Quoted as freedesktop's Desktop Entry format asks: within the quotes ", `, $ and \ take a
    # backslash; then the value's own escapes double every backslash, and % is written %%.
    string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" quoted "${program}")
    set(command "\"${quoted}\"")
    string(REPLACE "\\" "\\\\" command "${command}")
    string(REPLACE "%" "%%" command "${command}")
endif()
file(READ "${INVMAP_DESKTOP_SOURCE}" entry)
string(REPLACE "\nExec=invmap %f\n" "\nExec=${command} %f\n" entry "${entry}")
file(WRITE "${INVMAP_DESKTOP_OUT}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${INVMAP_DATADIR}/applications" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${INVMAP_DESKTOP_OUT}")

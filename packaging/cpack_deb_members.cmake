# Run by cpack once the Debian package is built: its three members (debian-binary, control and
# data) are written again in GNU ar's deterministic mode, with owner 0, mode 0644 and no time, so
# that the package is the same bytes whatever the umask or the time of the build. dpkg reads
# members by name and order only.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(work "${package}.members")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    execute_process(COMMAND "${CPACK_INVMAP_AR}" t "${package}" OUTPUT_VARIABLE members
                    RESULT_VARIABLE listed)
    execute_process(COMMAND "${CPACK_INVMAP_AR}" x "${package}" WORKING_DIRECTORY "${work}"
                    RESULT_VARIABLE extracted)
    string(REPLACE "\n" ";" members "${members}")
    list(FILTER members EXCLUDE REGEX "^$")
    file(REMOVE "${package}")
    execute_process(COMMAND "${CPACK_INVMAP_AR}" rcD "${package}" ${members}
                    WORKING_DIRECTORY "${work}" RESULT_VARIABLE written)
    file(REMOVE_RECURSE "${work}")
    if(listed OR extracted OR written)
        message(FATAL_ERROR "The members of ${package} could not be written again")
    endif()
endforeach()

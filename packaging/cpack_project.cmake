# Read by cpack before it makes a package: every time stamp in the package is the last commit's
# (SOURCE_DATE_EPOCH, as the reproducible-builds effort defines it), unless the caller gave one,
# so that the same commit gives the same package bytes at any time.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_INVMAP_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
    endif()
endif()
# A zip entry's date and time are local time (DOS): in UTC, so that the same commit gives the
# same zip in every time zone.
set(ENV{TZ} "UTC")
# The Windows installer is the zip's name with "-setup": invmap-1.0.0-win64-setup.exe.
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF) # the zip's folder; the installer has its own
endif()

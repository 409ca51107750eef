# Run by cpack once the files to package are staged, before they are packed: every folder 0755.
# Installing sets each file's mode itself, but makes folders as the umask lets it, and the
# package takes its modes from them.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Big-endian Linux on IBM Z.
set(INVMAP_CROSS_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

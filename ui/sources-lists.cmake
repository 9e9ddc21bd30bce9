include(${CMAKE_CURRENT_LIST_DIR}/lists/sources.cmake)

# zlib from the mingw-w64 package, minizip and jsoncpp from the Debian source
# packages that scripts/bootstrap.sh unpacks outside the tree, all static.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

set(_zlib_src ${CORVANE_DEPS_CACHE}/zlib)
set(_jsoncpp_src ${CORVANE_DEPS_CACHE}/jsoncpp)
foreach(dir ${_zlib_src}/contrib/minizip ${_jsoncpp_src}/include)
  if(NOT EXISTS ${dir})
    message(FATAL_ERROR "${dir} is missing: run scripts/bootstrap.sh (or set CORVANE_DEPS_CACHE)")
  endif()
endforeach()

set(_mz ${_zlib_src}/contrib/minizip)
add_library(minizip STATIC ${_mz}/unzip.c ${_mz}/zip.c ${_mz}/ioapi.c ${_mz}/iowin32.c)
target_include_directories(minizip SYSTEM PUBLIC ${_mz})
target_compile_definitions(minizip PRIVATE NOCRYPT NOUNCRYPT)
# Kept at -O2: the ZIP reader sits on the extraction's hot path.
target_compile_options(minizip PRIVATE -w $<$<CONFIG:Release>:-O2 -ffunction-sections -fdata-sections>)
target_link_libraries(minizip PUBLIC ZLIB::ZLIB)

set(JSONCPP_WITH_TESTS OFF CACHE BOOL "" FORCE)
set(JSONCPP_WITH_POST_BUILD_UNITTEST OFF CACHE BOOL "" FORCE)
set(JSONCPP_WITH_PKGCONFIG_SUPPORT OFF CACHE BOOL "" FORCE)
set(JSONCPP_WITH_CMAKE_PACKAGE OFF CACHE BOOL "" FORCE)
set(JSONCPP_WITH_EXAMPLE OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
set(BUILD_STATIC_LIBS ON CACHE BOOL "" FORCE)
set(BUILD_OBJECT_LIBS OFF CACHE BOOL "" FORCE)
add_subdirectory(${_jsoncpp_src} ${CMAKE_BINARY_DIR}/_deps/jsoncpp EXCLUDE_FROM_ALL)
target_compile_options(jsoncpp_static PRIVATE $<$<CONFIG:Release>:-Os -ffunction-sections -fdata-sections>
  -include ${CMAKE_CURRENT_LIST_DIR}/jsoncpp_without_streams.h)

if(CORVANE_BUILD_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
endif()

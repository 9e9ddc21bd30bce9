# Image surfaces, the skin package and the skin painters.
list(APPEND CORVANE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/color_adjust.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdiplus_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_resource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uir_package.cpp
)
list(APPEND CORVANE_UI_LIBS corvane_sys gdiplus msimg32 msvfw32 ole32)

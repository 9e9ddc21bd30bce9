# The element tree: layout, painting, input routing and element timers.
list(APPEND CORVANE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/alpha_clear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/back_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_object.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_timers.cpp
)
list(APPEND CORVANE_UI_LIBS gdi32 user32)

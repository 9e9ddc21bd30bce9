# The frame window and its drop shadows.
list(APPEND CORVANE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frame_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shadow_window.cpp
)

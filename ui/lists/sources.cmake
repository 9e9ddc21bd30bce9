# The list and bar controls: tool bar with its tooltip, tabs, header, list
# view, and the pure arithmetic of their layouts.
list(APPEND CORVANE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/bar_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin_node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tab_ctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tooltip.cpp
)
list(APPEND CORVANE_UI_LIBS comctl32 gdi32 user32)

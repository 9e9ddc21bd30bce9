# The edit boxes.
list(APPEND CORVANE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/edit_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x_edit_ctrl.cpp
)

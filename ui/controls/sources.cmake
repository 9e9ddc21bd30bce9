# The control factory and the controls.
list(APPEND CORVANE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/capture_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/check_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_factory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_skin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/radio_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scroll_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scroll_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toggle_box.cpp
)

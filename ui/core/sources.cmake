# Windows bound to objects, the application and its message loop.
list(APPEND CORVANE_UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window.cpp
)
list(APPEND CORVANE_UI_LIBS comctl32)

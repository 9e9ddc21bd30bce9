# The element tree: layout, painting, input routing and element timers.
list(APPEND CORVANE_UI_SOURCES
  alpha_clear.cpp
  back_buffer.cpp
  layout_rule.cpp
  ui_input.cpp
  ui_object.cpp
  ui_paint.cpp
  ui_timers.cpp
)
list(APPEND CORVANE_UI_LIBS gdi32 user32)

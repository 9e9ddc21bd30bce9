# Image surfaces, the skin package and the skin painters.
list(APPEND CORVANE_UI_SOURCES
  bitmap.cpp
  color_adjust.cpp
  default_fonts.cpp
  gdiplus_session.cpp
  skin_paint.cpp
  ui_resource.cpp
  skin_description.cpp
  uir_package.cpp
)
list(APPEND CORVANE_UI_LIBS corvane_sys gdiplus msimg32 msvfw32 ole32)

#pragma once
// The arithmetic of the vertical scroll bar: where the thumb lies for a
// range, page and position, what position a dragged thumb stands for, and
// what the scroll codes do to a position. Pure: no windows.

#include <windows.h>

struct ScrollRange {
  int minimum = 0;
  int maximum = 0;
  int page = 0;
  int position = 0;
};

// The thumb inside `track` (only its top and bottom matter). `previous` is
// the thumb before this layout: with page 0 the thumb moves only when it
// was empty or lands `minimumLength` pixels or more away. An empty range
// gives an empty thumb at the track's top.
RECT ThumbRect(const ScrollRange& range, const RECT& track, int minimumLength, const RECT& previous);

// The position a thumb at `thumbTop` stands for while it is dragged:
// n = maximum − page − minimum + 1 spread over the room the thumb has.
int TrackPosition(const ScrollRange& range, const RECT& track, int thumbTop, int thumbLength);

// The scroll codes a bar sends its owner (WM_VSCROLL codes 0 to 7).
enum ScrollCode : int {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
};
// The new position for a scroll code, as the bar's owners compute it;
// `trackPosition` is what the bar reported while dragging.
int ScrolledPosition(const ScrollRange& range, int code, int trackPosition);

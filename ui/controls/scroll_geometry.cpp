/*
 * Converts between scroll positions and thumb pixels with MulDiv, which rounds to nearest and
 * multiplies in 64 bits. ThumbRect goes from position to pixels, TrackPosition goes back during a
 * drag, and ScrolledPosition applies a scroll code to a position.
 */
#include "ui/controls/scroll_geometry.h"

#include <algorithm>
#include <cstdlib>

RECT ThumbRect(const ScrollRange& range, const RECT& track, int m, const RECT& previous) {
  const int span = range.maximum - range.minimum;
  const int H = track.bottom - track.top;
  const int from = range.position - range.minimum;
  RECT thumb{track.left, track.top, track.right, track.top};
  if (span <= 0) return thumb;
  if (range.page > 0) {
    int offset = MulDiv(from, H, span);
    // For range 0 to 99, page 10, position 50 and a track of 200, the offset is 101 and the length
    // 18.
    int length = span < range.page ? H : MulDiv(range.page - 1, H, span);
    if (length < m) {
      // A thumb raised to the minimum length has less room to travel, so the offset is scaled
      // again. For range 0 to 999, page 10, position 500, track 200 and minimum 16, the length 2
      // becomes 16 and the offset is 500 × 186 / 999 = 93.
      offset = std::clamp(MulDiv(from, H - (m - length), span), 0, (std::max)(H - m, 0));
      length = m;
    }
    thumb.top = track.top + offset;
    thumb.bottom = (std::min)(thumb.top + length, track.bottom);
  } else {
    const int offset = std::clamp(MulDiv(from, H - m, span), 0, (std::max)(H - m, 0));
    const bool previousEmpty = previous.bottom <= previous.top;
    if (!previousEmpty && std::abs(track.top + offset - previous.top) < m) {
      thumb.top = previous.top;
      thumb.bottom = previous.bottom;
    } else {
      thumb.top = track.top + offset;
      thumb.bottom = thumb.top + m;
    }
  }
  // A track shorter than the minimum length is filled completely.
  if (thumb.bottom - thumb.top > H) {
    thumb.top = track.top;
    thumb.bottom = track.bottom;
  }
  if (thumb.bottom < thumb.top) thumb.bottom = thumb.top;
  return thumb;
}

int TrackPosition(const ScrollRange& range, const RECT& track, int thumbTop, int thumbLength) {
  const int n = range.maximum - range.page - range.minimum + 1;
  const int room = (track.bottom - track.top) - thumbLength;
  if (n <= 0 || room <= 0) return 0;
  return MulDiv(thumbTop - track.top, n, room);
}

int ScrolledPosition(const ScrollRange& range, int code, int trackPosition) {
  const int last = range.maximum - range.page - 1;
  const int p = range.position;
  switch (code) {
    case kScrollLineUp: return (std::max)(p - 1, range.minimum);
    case kScrollLineDown: return (std::min)(p + 1, last);
    case kScrollPageUp: return (std::max)(p - range.page, range.minimum);
    case kScrollPageDown: return (std::min)(p + range.page, last);
    case kScrollThumbPosition:
    case kScrollThumbTrack: return trackPosition;
    case kScrollTop: return range.minimum;
    case kScrollBottom: return last;
    default: return p;
  }
}

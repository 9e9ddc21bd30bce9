// Included before every jsoncpp source of the cross build. The value
// class's checks format their messages through a string stream, and
// <iostream> gives every file that includes it a static object that sets up
// the standard streams: either pulls the stream and locale machinery of the
// static C++ library into each program. The checks here throw the same
// exceptions with the plain message, and no file of the library uses the
// standard stream objects, so <iostream> may stay empty.
#pragma once
#define _GLIBCXX_IOSTREAM 1
#define JSON_ASSERTIONS_H_INCLUDED
#include <cstdlib>

#define JSON_ASSERT(condition)                          \
  do {                                                  \
    if (!(condition)) Json::throwLogicError("assert json failed"); \
  } while (0)

#define JSON_FAIL_MESSAGE(message) \
  do {                             \
    Json::throwLogicError(message); \
    abort();                       \
  } while (0)

#define JSON_ASSERT_MESSAGE(condition, message) \
  do {                                          \
    if (!(condition)) JSON_FAIL_MESSAGE(message); \
  } while (0)

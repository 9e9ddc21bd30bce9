#pragma once
// Version of this build of the launcher, shared by the code and the version
// resource (so this header holds only preprocessor definitions).

#define ZANTIC_FILE_VERSION_MAJOR 2
#define ZANTIC_FILE_VERSION_MINOR 0
#define ZANTIC_FILE_VERSION_BUILD 2
#define ZANTIC_FILE_VERSION_REVISION 6
#define ZANTIC_FILE_VERSION_TEXT "2.0.2.6"
#define ZANTIC_PRODUCT_VERSION_TEXT "2957"
#define ZANTIC_PRIVATE_BUILD 2026
#define ZANTIC_PRIVATE_BUILD_TEXT "2026"

#define ZANTIC_ICON_MAIN 107

# Cross build for 32-bit Windows with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QUANDREL_MINGW_TRIPLE i686-w64-mingw32)
set(QUANDREL_MINGW_QT_VARIABLE QUANDREL_WINDOWS32_QT)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

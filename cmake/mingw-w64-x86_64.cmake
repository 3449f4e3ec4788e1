# Cross build for 64-bit Windows with Debian's mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUANDREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(QUANDREL_MINGW_QT_VARIABLE QUANDREL_WINDOWS_QT)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# The mingw-w64 cross build both Windows toolchains share: QUANDREL_MINGW_TRIPLE names the
# compilers, QUANDREL_MINGW_QT_VARIABLE the environment variable that names Qt for that target.
# The posix thread model: the win32 one has no std::mutex or std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QUANDREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUANDREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUANDREL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${QUANDREL_MINGW_TRIPLE}-gcc-ar-posix)
set(CMAKE_RANLIB ${QUANDREL_MINGW_TRIPLE}-gcc-ranlib-posix)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QUANDREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt for Windows (scripts/windows-qt prints where it is) is found like the compiler's own
# libraries.
if(DEFINED ENV{${QUANDREL_MINGW_QT_VARIABLE}})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{${QUANDREL_MINGW_QT_VARIABLE}})
  list(APPEND CMAKE_PREFIX_PATH $ENV{${QUANDREL_MINGW_QT_VARIABLE}})
endif()

# The tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run)

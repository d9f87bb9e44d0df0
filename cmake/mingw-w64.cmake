# Cross-build for 64-bit Windows from Debian with mingw-w64 (docs/windows-build.md):
#   cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64.cmake \
#     -DQUILLET_QT_WINDOWS=/opt/qt-windows/6.4.2/mingw_64 -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
# QUILLET_QT_WINDOWS is a Qt for Windows built for MinGW 64-bit, of the same
# version as the host's Qt, whose moc, uic and rcc the build runs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix flavour: the win32 one has no std::mutex or std::thread.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(QUILLET_QT_WINDOWS "" CACHE PATH "Qt for Windows (MinGW 64-bit) to build against")
# Try-compiles run with a toolchain of their own; they need the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLET_QT_WINDOWS)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QUILLET_QT_WINDOWS})
set(CMAKE_PREFIX_PATH ${QUILLET_QT_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Qt's build tools come from the host's Qt (Debian's qt6-base-dev-tools).
if(NOT QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose tools the build runs")
endif()
if(NOT QT_HOST_PATH_CMAKE_DIR)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake files of the host's Qt")
endif()

# The program carries the compiler's run-time instead of needing its DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

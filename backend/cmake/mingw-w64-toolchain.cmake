# Cross build for 64-bit Windows with Debian's mingw-w64. The -posix compilers
# are required: the win32-thread variant has no std::mutex or std::thread.
# Use: cmake -S backend -B build/windows -DCMAKE_TOOLCHAIN_FILE=backend/cmake/mingw-w64-toolchain.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HALVICOR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HALVICOR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HALVICOR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HALVICOR_MINGW_TRIPLET}-windres)

# Headers and libraries come only from the mingw-w64 tree; programs (node, the
# code generator) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${HALVICOR_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the programs and DLLs run without the compiler's DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

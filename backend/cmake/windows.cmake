# The Windows build (mingw-w64 toolchain, see mingw-w64-toolchain.cmake). Debian
# ships fmt, nlohmann/json and Asio only for the build machine; all three work
# from their headers alone, so the Windows build takes just those header trees
# (never the rest of the build machine's /usr/include, whose C library headers
# would shadow mingw's).
set(HALVICOR_HOST_INCLUDE_DIR /usr/include CACHE PATH "Where the build machine's fmt, nlohmann and asio headers are")
set(HALVICOR_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only)
foreach(entry fmt nlohmann asio asio.hpp)
  if(NOT EXISTS ${HALVICOR_HOST_INCLUDE_DIR}/${entry})
    message(FATAL_ERROR "${HALVICOR_HOST_INCLUDE_DIR}/${entry} is missing (install libfmt-dev, nlohmann-json3-dev, libasio-dev)")
  endif()
  file(MAKE_DIRECTORY ${HALVICOR_HEADER_ONLY_DIR})
  file(CREATE_LINK ${HALVICOR_HOST_INCLUDE_DIR}/${entry} ${HALVICOR_HEADER_ONLY_DIR}/${entry} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${HALVICOR_HEADER_ONLY_DIR})

add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)

# Version resources of the test DLLs.
enable_language(RC)

# Windows 10 and later; W functions only.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX)

# System import libraries beyond mingw's defaults (kernel32, user32, gdi32,
# shell32, ole32, advapi32): sockets for Asio, file version resources, WinINet
# change notices, data protection and trust verification.
set(HALVICOR_PLATFORM_LIBRARIES ws2_32 mswsock version wininet crypt32 wintrust)

# Tests run under wine64 in a prefix private to this build folder.
set(HALVICOR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/windows/wine-run ${HALVICOR_WINE_PREFIX})

# GoogleTest from Debian's sources, built with the cross compiler.
function(halvicor_add_googletest)
  set(INSTALL_GTEST OFF)
  set(BUILD_GMOCK ON)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Our warning flags are for our code.
  set_property(TARGET gtest gtest_main gmock gmock_main PROPERTY COMPILE_OPTIONS "")
endfunction()

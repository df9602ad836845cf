# The portable core: every command body and record, free of Qt. Each folder of
# src/ is one concern; every .cpp file in it belongs to the core, and the
# platform folder for the target supplies the OS calls.
set(HALVICOR_SRC ${CMAKE_CURRENT_SOURCE_DIR}/src)

set(HALVICOR_CORE_FOLDERS base app log tunnel_config tunnel proxy probe probe/wireguard procs facilities update program)
set(HALVICOR_CORE_SOURCES ${HALVICOR_GENERATED_DIR}/program/command_dispatch.gen.cpp
                          ${HALVICOR_GENERATED_DIR}/app/app_config.gen.cpp ${HALVICOR_GENERATED_DIR}/base/product.gen.hpp)
foreach(folder IN LISTS HALVICOR_CORE_FOLDERS)
  file(GLOB folder_sources CONFIGURE_DEPENDS ${HALVICOR_SRC}/${folder}/*.cpp)
  list(APPEND HALVICOR_CORE_SOURCES ${folder_sources})
endforeach()

if(WIN32)
  set(HALVICOR_PLATFORM_DIR ${HALVICOR_SRC}/platform/windows)
else()
  set(HALVICOR_PLATFORM_DIR ${HALVICOR_SRC}/platform/posix)
endif()
file(GLOB platform_sources CONFIGURE_DEPENDS ${HALVICOR_SRC}/platform/*.cpp ${HALVICOR_PLATFORM_DIR}/*.cpp)
list(APPEND HALVICOR_CORE_SOURCES ${platform_sources})

# Every core file is built for both systems: the OS calls live in the platform
# folders, and no other core file may need a header of one system's own (found
# by rule, not by a list: a file that includes one, itself or through our
# headers). The Windows build fails naming such a file rather than leaving it out.
set(HALVICOR_POSIX_ONLY_HEADERS
    "^(unistd|dlfcn|fcntl|poll|pthread|signal|spawn|pwd|dirent|termios|ifaddrs|netdb)\\.h$|^(sys|netinet|arpa|linux)/")
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/files-including.cmake)
  halvicor_files_including(posix_only_files "${HALVICOR_POSIX_ONLY_HEADERS}")
  set(left_out "")
  foreach(file IN LISTS posix_only_files)
    if(file IN_LIST HALVICOR_CORE_SOURCES)
      cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${HALVICOR_SRC})
      list(APPEND left_out ${file})
    endif()
  endforeach()
  if(left_out)
    list(JOIN left_out "\n  " left_out)
    message(FATAL_ERROR "Core files that need a POSIX header, which the Windows build cannot compile "
                        "(move the OS calls into platform/):\n  ${left_out}")
  endif()
endif()

add_library(halvicor_core STATIC ${HALVICOR_CORE_SOURCES})
target_include_directories(halvicor_core PUBLIC ${HALVICOR_SRC} ${HALVICOR_GENERATED_DIR})
target_link_libraries(halvicor_core PUBLIC fmt::fmt nlohmann_json::nlohmann_json Threads::Threads ${CMAKE_DL_LIBS}
                                           ${HALVICOR_PLATFORM_LIBRARIES})

# The Windows build's copies of these libraries come from scripts/mingw-deps
# under the same target names (windows-libraries.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-libraries.cmake)
else()
  set(HALVICOR_CURL_PREFIX "" CACHE PATH "A static libcurl built by scripts/native-curl (make passes it); empty: the system's")
  if(HALVICOR_CURL_PREFIX)
    include(${CMAKE_CURRENT_LIST_DIR}/native-curl.cmake)
  else()
    find_package(CURL REQUIRED)
  endif()
  find_package(PNG REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
endif()
# libcurl: the measurement's HTTPS request through the core's SOCKS5 inbound,
# the page's HTTP facility and the SDK installer's download.
target_link_libraries(halvicor_core PUBLIC CURL::libcurl)
# Application icons: PNG through libpng, Base64 through libsodium.
target_link_libraries(halvicor_core PUBLIC PNG::PNG PkgConfig::SODIUM)
# WireGuard primitives of the prober: OpenSSL 3 for BLAKE2s and its MACs, libsodium for the rest.
target_link_libraries(halvicor_core PUBLIC OpenSSL::Crypto)

# Where a developer build finds the Xray core when none sits beside the program.
get_filename_component(HALVICOR_XRAY_FALLBACK_DIR ${CMAKE_CURRENT_SOURCE_DIR}/../binaries ABSOLUTE)
target_compile_definitions(halvicor_core PRIVATE HALVICOR_XRAY_FALLBACK_DIR="${HALVICOR_XRAY_FALLBACK_DIR}")

# The provider's server that the tunnel SDK's installer is downloaded from.
set(HALVICOR_SDK_DOWNLOAD_HOST "ostravel.net" CACHE STRING "Host name of the SDK installer's download server")
set_property(SOURCE ${HALVICOR_SRC}/tunnel/installer_address.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             HALVICOR_SDK_DOWNLOAD_HOST="${HALVICOR_SDK_DOWNLOAD_HOST}")

# Test hooks (a test CA the HTTP facility also trusts, ...) exist in every build but Release.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  target_compile_definitions(halvicor_core PUBLIC HALVICOR_TEST_HOOKS)
endif()

if(WIN32)
  # File version resources of the tunnel SDK.
  target_link_libraries(halvicor_core PUBLIC version)
endif()

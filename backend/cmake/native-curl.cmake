# libcurl from scripts/native-curl: static, HTTP and HTTPS through the system's
# OpenSSL and zlib, under the target name the system's libcurl has.
if(NOT EXISTS "${HALVICOR_CURL_PREFIX}/.complete")
  message(FATAL_ERROR "HALVICOR_CURL_PREFIX='${HALVICOR_CURL_PREFIX}' is not a finished build of scripts/native-curl")
endif()
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto SSL)
find_package(ZLIB REQUIRED)
add_library(CURL::libcurl STATIC IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES IMPORTED_LOCATION ${HALVICOR_CURL_PREFIX}/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${HALVICOR_CURL_PREFIX}/include INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "OpenSSL::SSL;ZLIB::ZLIB;Threads::Threads")

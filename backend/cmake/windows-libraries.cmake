# The libraries of the Windows build that Debian ships for Linux only: libpng,
# libsodium, OpenSSL 3 and libcurl, cross-built static from Debian's source
# packages by scripts/mingw-deps (make windows passes its folder), and zlib from
# Debian's libz-mingw-w64-dev. They get the imported targets the Linux build
# finds, so the core and the tests link them by the same names.
set(HALVICOR_MINGW_DEPS "" CACHE PATH "The Windows build's libraries (the folder scripts/mingw-deps prints)")
if(NOT EXISTS "${HALVICOR_MINGW_DEPS}/.complete")
  message(FATAL_ERROR "HALVICOR_MINGW_DEPS='${HALVICOR_MINGW_DEPS}' is not a finished build of scripts/mingw-deps "
                      "(make windows builds and passes it)")
endif()

function(halvicor_import_static target file)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEFINES;LINKS")
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing")
  endif()
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${file}
    INTERFACE_INCLUDE_DIRECTORIES ${HALVICOR_MINGW_DEPS}/include
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}" INTERFACE_LINK_LIBRARIES "${arg_LINKS}")
endfunction()

set(deps_lib ${HALVICOR_MINGW_DEPS}/lib)
halvicor_import_static(ZLIB::ZLIB /usr/${HALVICOR_MINGW_TRIPLET}/lib/libz.a)
halvicor_import_static(PNG::PNG ${deps_lib}/libpng16.a LINKS ZLIB::ZLIB)
# Static: no dllimport in its headers.
halvicor_import_static(PkgConfig::SODIUM ${deps_lib}/libsodium.a DEFINES SODIUM_STATIC)
halvicor_import_static(OpenSSL::Crypto ${deps_lib}/libcrypto.a LINKS ws2_32 crypt32 bcrypt user32 advapi32)
halvicor_import_static(OpenSSL::SSL ${deps_lib}/libssl.a LINKS OpenSSL::Crypto)
# Schannel for TLS, the system's certificate store for trust.
halvicor_import_static(CURL::libcurl ${deps_lib}/libcurl.a DEFINES CURL_STATICLIB
  LINKS ZLIB::ZLIB ws2_32 crypt32 secur32 bcrypt advapi32 iphlpapi)
# The tests' loopback HTTP servers.
halvicor_import_static(PkgConfig::HTTPLIB ${deps_lib}/libcpp-httplib.a DEFINES CPPHTTPLIB_OPENSSL_SUPPORT
  LINKS OpenSSL::SSL ws2_32 crypt32)

# Builds for finding faults rather than for shipping.
#
# HALVICOR_SANITIZE: sanitizers for every target, as -fsanitize takes them
# ("address,undefined" or "thread"). Any report ends the program, so a test
# that provokes one fails.
#
# HALVICOR_FUZZ: the fuzz targets as libFuzzer programs (clang only), with the
# core instrumented for coverage.
set(HALVICOR_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread")
option(HALVICOR_FUZZ "Build the fuzz targets for libFuzzer (clang)" OFF)

if(HALVICOR_SANITIZE)
  add_compile_options(-fsanitize=${HALVICOR_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${HALVICOR_SANITIZE})
  # The instrumentation misleads g++ 12's flow analysis into warning of
  # uninitialised values inside the standard library and Asio; the sanitizers
  # themselves check what that warning guesses at.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
    # Asio adds a fence around each handler on top of the locks of its queues;
    # TSan cannot see fences, so g++ warns of every one. The locks, which TSan
    # sees, are what orders a handler's memory.
    if(HALVICOR_SANITIZE MATCHES "thread")
      add_compile_options(-Wno-tsan)
    endif()
  endif()
endif()

if(HALVICOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HALVICOR_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++-16")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  # Debian's standalone Asio looks for clang's coroutines only in the old
  # <experimental/coroutine>; clang 16 with libstdc++ has the standard ones.
  add_compile_definitions(ASIO_HAS_CO_AWAIT=1)
endif()

# A stand-in for an outside program whose timing the code under test judges
# (the core must have ended within the start-up wait to count as failed) is
# built plainly: under load an instrumented start and exit outlast that wait.
function(halvicor_without_sanitizers target)
  foreach(property COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(options ${target} ${property})
    if(options)
      list(FILTER options EXCLUDE REGEX "^-f(no-)?sanitize")
      set_target_properties(${target} PROPERTIES ${property} "${options}")
    endif()
  endforeach()
endfunction()

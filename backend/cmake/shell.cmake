# The Qt shell: window, web view, app:// scheme, bridge, facilities, single
# instance. The built page is compiled into the program.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network WebEngineCore WebEngineWidgets WebChannel)
set(CMAKE_AUTOMOC ON)

file(GLOB shell_sources CONFIGURE_DEPENDS ${HALVICOR_SRC}/shell/*.cpp ${HALVICOR_SRC}/shell/*.hpp)

# The program `target` with the built page of `page_dir` compiled in. The
# benchmark makes a second one from the release page.
function(halvicor_add_program target page_dir)
  if(NOT EXISTS ${page_dir}/index.html)
    message(FATAL_ERROR "The page is not built: ${page_dir}/index.html is missing (run `make build`)")
  endif()
  add_executable(${target} ${shell_sources})
  target_link_libraries(${target} PRIVATE halvicor_core Qt6::Widgets Qt6::Network Qt6::WebEngineWidgets Qt6::WebChannel)
  # The core names a method emit; Qt keywords stay macros-free here (Q_SIGNALS, Q_EMIT).
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS $<$<CONFIG:Debug>:HALVICOR_DEV_SERVER>)
  # Qt's generated sources trip -Wshadow in places; keep our own warnings strict.
  set_target_properties(${target} PROPERTIES AUTOMOC_MOC_OPTIONS "")

  file(GLOB_RECURSE page_files CONFIGURE_DEPENDS RELATIVE ${page_dir} ${page_dir}/*)
  set(page_resources)
  foreach(file IN LISTS page_files)
    list(APPEND page_resources ${page_dir}/${file})
  endforeach()
  # Uncompressed, so that the program serves each file from where it lies.
  # Resource names are the target's own: the generated files are named after
  # them, and programs made in one folder would otherwise share them.
  qt_add_resources(${target} "${target}_page" PREFIX "/page" BASE ${page_dir} FILES ${page_resources} OPTIONS --no-compress)
  qt_add_resources(${target} "${target}_icons" PREFIX "/icons" BASE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../icons
    FILES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../../icons/32x32.png)
endfunction()

halvicor_add_program(halvicor ${HALVICOR_PAGE_DIR})

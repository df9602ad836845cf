# The Qt shell: window, web view, app:// scheme, bridge, facilities, single
# instance. The built page is compiled into the program.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network WebEngineCore WebEngineWidgets WebChannel)
set(CMAKE_AUTOMOC ON)

if(NOT EXISTS ${HALVICOR_PAGE_DIR}/index.html)
  message(FATAL_ERROR "The page is not built: ${HALVICOR_PAGE_DIR}/index.html is missing (run `make build`)")
endif()

file(GLOB shell_sources CONFIGURE_DEPENDS ${HALVICOR_SRC}/shell/*.cpp ${HALVICOR_SRC}/shell/*.hpp)
add_executable(halvicor ${shell_sources})
target_link_libraries(halvicor PRIVATE halvicor_core Qt6::Widgets Qt6::Network Qt6::WebEngineWidgets Qt6::WebChannel)
# The core names a method emit; Qt keywords stay macros-free here (Q_SIGNALS, Q_EMIT).
target_compile_definitions(halvicor PRIVATE QT_NO_KEYWORDS $<$<CONFIG:Debug>:HALVICOR_DEV_SERVER>)
# Qt's generated sources trip -Wshadow in places; keep our own warnings strict.
set_target_properties(halvicor PROPERTIES AUTOMOC_MOC_OPTIONS "")

file(GLOB_RECURSE page_files CONFIGURE_DEPENDS RELATIVE ${HALVICOR_PAGE_DIR} ${HALVICOR_PAGE_DIR}/*)
set(page_resources)
foreach(file IN LISTS page_files)
  list(APPEND page_resources ${HALVICOR_PAGE_DIR}/${file})
endforeach()
qt_add_resources(halvicor "page" PREFIX "/page" BASE ${HALVICOR_PAGE_DIR} FILES ${page_resources})
qt_add_resources(halvicor "icons" PREFIX "/icons" BASE ${CMAKE_CURRENT_SOURCE_DIR}/../icons
  FILES ${CMAKE_CURRENT_SOURCE_DIR}/../icons/32x32.png)

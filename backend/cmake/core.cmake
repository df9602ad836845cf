# The portable core: every command body and record, free of Qt.
set(HALVICOR_SRC ${CMAKE_CURRENT_SOURCE_DIR}/src)

add_library(halvicor_core STATIC
  ${HALVICOR_GENERATED_DIR}/app/command_dispatch.gen.cpp
  ${HALVICOR_SRC}/app/dispatcher.cpp
  ${HALVICOR_SRC}/app/global_app_handle.cpp
  ${HALVICOR_SRC}/app/json_read.cpp
  ${HALVICOR_SRC}/app/minimize_to_tray.cpp
  ${HALVICOR_SRC}/app/minimize_to_tray_command.cpp
  ${HALVICOR_SRC}/app/panic.cpp
  ${HALVICOR_SRC}/app/pending_commands.cpp
  ${HALVICOR_SRC}/app/runtime.cpp
  ${HALVICOR_SRC}/app/startup.cpp
  ${HALVICOR_SRC}/app/tray_labels.cpp
  ${HALVICOR_SRC}/log/core_log.cpp
  ${HALVICOR_SRC}/log/log_commands.cpp
  ${HALVICOR_SRC}/probe/probe_target.cpp
  ${HALVICOR_SRC}/tunnel/tunnel_args.cpp
)

if(WIN32)
  set(HALVICOR_PLATFORM_DIR ${HALVICOR_SRC}/platform/windows)
  target_sources(halvicor_core PRIVATE ${HALVICOR_PLATFORM_DIR}/wide.cpp)
else()
  set(HALVICOR_PLATFORM_DIR ${HALVICOR_SRC}/platform/posix)
endif()
target_sources(halvicor_core PRIVATE
  ${HALVICOR_PLATFORM_DIR}/log_file.cpp
  ${HALVICOR_PLATFORM_DIR}/path_text.cpp
  ${HALVICOR_PLATFORM_DIR}/process_info.cpp
  ${HALVICOR_PLATFORM_DIR}/temp_dir.cpp
)

target_include_directories(halvicor_core PUBLIC ${HALVICOR_SRC} ${HALVICOR_GENERATED_DIR})
target_link_libraries(halvicor_core PUBLIC fmt::fmt nlohmann_json::nlohmann_json Threads::Threads)

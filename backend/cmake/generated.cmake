# Sources generated from config/: the command table, the values shared with the
# page and, for the program, the application configuration.
set(HALVICOR_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(HALVICOR_CODEGEN_DIR ${HALVICOR_CONFIG_DIR}/codegen)
# The brand's hosts have one source: the update addresses come from the brand file.
set(HALVICOR_BRAND_FILE ${HALVICOR_CONFIG_DIR}/../frontend/brand.json)

add_custom_command(
  OUTPUT ${HALVICOR_GENERATED_DIR}/program/command_table.gen.hpp ${HALVICOR_GENERATED_DIR}/program/command_dispatch.gen.cpp
         ${HALVICOR_GENERATED_DIR}/app/event_names.gen.hpp
  COMMAND ${NODE_EXECUTABLE} ${HALVICOR_CODEGEN_DIR}/gen-commands-cpp.mjs ${HALVICOR_CONFIG_DIR}/commands.json
          ${HALVICOR_GENERATED_DIR}
  DEPENDS ${HALVICOR_CONFIG_DIR}/commands.json ${HALVICOR_CODEGEN_DIR}/gen-commands-cpp.mjs
          ${HALVICOR_CODEGEN_DIR}/commands-model.mjs ${HALVICOR_CODEGEN_DIR}/write-if-changed.mjs
  COMMENT "Generating the command table"
  VERBATIM)

add_custom_command(
  OUTPUT ${HALVICOR_GENERATED_DIR}/base/product.gen.hpp
  COMMAND ${NODE_EXECUTABLE} ${HALVICOR_CODEGEN_DIR}/gen-shared-values.mjs cpp ${HALVICOR_CONFIG_DIR} ${HALVICOR_BRAND_FILE}
          ${HALVICOR_GENERATED_DIR}
  DEPENDS ${HALVICOR_CONFIG_DIR}/shared-values.json ${HALVICOR_CONFIG_DIR}/app.json ${HALVICOR_BRAND_FILE}
          ${HALVICOR_CODEGEN_DIR}/gen-shared-values.mjs ${HALVICOR_CODEGEN_DIR}/write-if-changed.mjs
  COMMENT "Generating the values shared with the page"
  VERBATIM)

set(HALVICOR_APP_CONFIG_OUTPUTS
  ${HALVICOR_GENERATED_DIR}/app/app_config.gen.cpp
  ${HALVICOR_GENERATED_DIR}/windows/Halvicor.exe.manifest
  ${HALVICOR_GENERATED_DIR}/windows/version.rc)
add_custom_command(
  OUTPUT ${HALVICOR_APP_CONFIG_OUTPUTS}
  COMMAND ${NODE_EXECUTABLE} ${HALVICOR_CODEGEN_DIR}/gen-app-config.mjs ${HALVICOR_CONFIG_DIR} ${HALVICOR_GENERATED_DIR}
          ${HALVICOR_BRAND_FILE}
  DEPENDS ${HALVICOR_CONFIG_DIR}/app.json ${HALVICOR_CONFIG_DIR}/permissions.json ${HALVICOR_BRAND_FILE}
          ${HALVICOR_CODEGEN_DIR}/gen-app-config.mjs ${HALVICOR_CODEGEN_DIR}/brand-hosts.mjs
          ${HALVICOR_CODEGEN_DIR}/write-if-changed.mjs
  COMMENT "Generating the application configuration, manifest and version resource"
  VERBATIM)
add_custom_target(halvicor_windows_resources DEPENDS ${HALVICOR_APP_CONFIG_OUTPUTS})

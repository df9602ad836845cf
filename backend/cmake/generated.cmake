# Sources generated from config/: the command table and, for the program, the
# application configuration.
set(HALVICOR_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(HALVICOR_CODEGEN_DIR ${HALVICOR_CONFIG_DIR}/codegen)

add_custom_command(
  OUTPUT ${HALVICOR_GENERATED_DIR}/app/command_table.gen.hpp ${HALVICOR_GENERATED_DIR}/app/command_dispatch.gen.cpp
  COMMAND ${NODE_EXECUTABLE} ${HALVICOR_CODEGEN_DIR}/gen-commands-cpp.mjs ${HALVICOR_CONFIG_DIR}/commands.json
          ${HALVICOR_GENERATED_DIR}
  DEPENDS ${HALVICOR_CONFIG_DIR}/commands.json ${HALVICOR_CODEGEN_DIR}/gen-commands-cpp.mjs
          ${HALVICOR_CODEGEN_DIR}/commands-model.mjs
  COMMENT "Generating the command table"
  VERBATIM)

// Writes the dispatcher's command table, argument records and readers (for the
// program layer, above the engines), and the event names (for the ground, where
// every engine can use them), from config/commands.json.
//   node gen-commands-cpp.mjs <commands.json> <output dir>
import { join } from 'node:path';
import { loadCommands, snakeCase, pascalCase } from './commands-model.mjs';
import { writeIfChanged } from './write-if-changed.mjs';

const [, , input, outDir] = process.argv;
const model = loadCommands(input);

function cppType(type, records) {
  if (type.endsWith('[]')) return `std::vector<${cppType(type.slice(0, -2), records)}>`;
  switch (type) {
    case 'text':
      return 'std::string';
    case 'boolean':
      return 'bool';
    case 'u64':
      return 'std::uint64_t';
    default: {
      const record = records[type];
      if (!record?.cpp) throw new Error(`argument type ${type} has no C++ record`);
      return record.cpp.type;
    }
  }
}

function recordIncludes() {
  const includes = new Set();
  for (const command of model.commands) {
    for (const arg of command.args) {
      const base = arg.type.replace(/\[\]$/, '');
      const record = model.records[base];
      if (record?.cpp) includes.add(record.cpp.include);
    }
  }
  return [...includes].sort();
}

const argsStruct = (c) => `${pascalCase(c.name)}Args`;
const hasArgs = (c) => c.args.length > 0;
const replyType = (c) =>
  c.runs === 'task' ? 'asio::awaitable<CommandReply>' : 'CommandReply';
const bodyParams = (c) =>
  hasArgs(c) ? `CommandContext& ctx, ${argsStruct(c)} args` : 'CommandContext& ctx';

const header = `// Generated from config/commands.json by config/codegen/gen-commands-cpp.mjs. Do not edit.
#pragma once

#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_context.hpp"
${recordIncludes().map((i) => `#include "${i}"`).join('\n')}

namespace halvicor::commands {

enum class CommandId {
${model.commands.map((c) => `  ${c.name},`).join('\n')}
};

// main: on the window's thread, answered before the handler returns.
// blocking: a plain body run on the runtime's pool for blocking work.
// task: a coroutine on the runtime's workers.
enum class Runs { main, blocking, task };

struct CommandSpec {
  std::string_view name;
  CommandId id;
  Runs runs;
};

inline constexpr std::array<CommandSpec, ${model.commands.length}> kCommandSpecs{{
${model.commands.map((c) => `    {"${c.name}", CommandId::${c.name}, Runs::${c.runs}},`).join('\n')}
}};

${model.commands
  .filter(hasArgs)
  .map(
    (c) => `struct ${argsStruct(c)} {
${c.args
  .map((a) => {
    const t = cppType(a.type, model.records);
    return `  ${a.optional ? `std::optional<${t}>` : t} ${snakeCase(a.key)}{};`;
  })
  .join('\n')}
};
${argsStruct(c)} read_${c.name}_args(const nlohmann::json& args);
`,
  )
  .join('\n')}
// Command bodies, each defined by the part of the program that owns it.
${model.commands.map((c) => `${replyType(c)} ${c.name}(${bodyParams(c)});`).join('\n')}

// Reads the arguments and runs the body; a bad argument throws ArgError.
CommandReply dispatch_main(CommandId id, CommandContext& ctx, const nlohmann::json& args);
CommandReply dispatch_blocking(CommandId id, CommandContext& ctx, const nlohmann::json& args);
asio::awaitable<CommandReply> dispatch_task(CommandId id, CommandContext& ctx, nlohmann::json args);

}  // namespace halvicor::commands
`;

const eventNames = `// Generated from config/commands.json by config/codegen/gen-commands-cpp.mjs. Do not edit.
#pragma once

#include <string_view>

namespace halvicor::events {

${model.events
  .map((e) => `inline constexpr std::string_view ${snakeCase(e.name.replace(/^wg:\/\//, 'wg_').replace(/-/g, '_'))} = "${e.name}";`)
  .join('\n')}

}  // namespace halvicor::events
`;

const readers = model.commands
  .filter(hasArgs)
  .map(
    (c) => `${argsStruct(c)} read_${c.name}_args(const nlohmann::json& args) {
  ${argsStruct(c)} out;
${c.args
  .map((a) => {
    const t = cppType(a.type, model.records);
    const fn = a.optional ? 'read_optional_arg' : 'read_arg';
    return `  out.${snakeCase(a.key)} = ${fn}<${t}>(args, "${a.key}", "${c.name}");`;
  })
  .join('\n')}
  return out;
}
`,
  )
  .join('\n');

const call = (c, prefix) =>
  hasArgs(c) ? `${prefix}${c.name}(ctx, read_${c.name}_args(args))` : `${prefix}${c.name}(ctx)`;

// The switch over the plain (not coroutine) bodies that run as `runs` says.
const plainDispatch = (name, runs, otherwise) => `CommandReply ${name}(CommandId id, CommandContext& ctx, const nlohmann::json& args) {
  switch (id) {
${model.commands
  .filter((c) => c.runs === runs)
  .map((c) => `    case CommandId::${c.name}:\n      return ${call(c, '')};`)
  .join('\n')}
    default:
      break;
  }
  return CommandReply::failure("${otherwise}");
}`;

const source = `// Generated from config/commands.json by config/codegen/gen-commands-cpp.mjs. Do not edit.
#include "program/command_table.gen.hpp"

#include "app/command_args.hpp"

namespace halvicor::commands {

${readers}
${plainDispatch('dispatch_main', 'main', 'command does not run on the main thread')}
${plainDispatch('dispatch_blocking', 'blocking', 'command does not run as blocking work')}

asio::awaitable<CommandReply> dispatch_task(CommandId id, CommandContext& ctx, nlohmann::json args) {
  switch (id) {
${model.commands
  .filter((c) => c.runs === 'task')
  .map((c) => `    case CommandId::${c.name}:\n      co_return co_await ${call(c, '')};`)
  .join('\n')}
    default:
      break;
  }
  co_return CommandReply::failure("command does not run as a task");
}

}  // namespace halvicor::commands
`;


writeIfChanged(join(outDir, 'program', 'command_table.gen.hpp'), header);
writeIfChanged(join(outDir, 'program', 'command_dispatch.gen.cpp'), source);
writeIfChanged(join(outDir, 'app', 'event_names.gen.hpp'), eventNames);

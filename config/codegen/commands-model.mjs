// The one reader of the command list, shared by the back end's generator
// (gen-commands-cpp.mjs) and the page's (frontend/scripts/gen-commands.mjs):
// it checks the list and gives the names both derive from it.
import { readFileSync } from 'node:fs';

export function loadCommands(path) {
  const model = JSON.parse(readFileSync(path, 'utf8'));
  const names = new Set();
  for (const command of model.commands) {
    if (names.has(command.name)) throw new Error(`command ${command.name} is listed twice`);
    names.add(command.name);
    if (!['main', 'blocking', 'task'].includes(command.runs)) {
      throw new Error(`command ${command.name}: runs must be "main", "blocking" or "task"`);
    }
  }
  return model;
}

export const snakeCase = (name) => name.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`);
export const camelCase = (name) => name.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase());
export const pascalCase = (name) => camelCase(name).replace(/^./, (c) => c.toUpperCase());

// Writes the values the back end and the page share, from config/: a C++
// header for the back end, a TypeScript module for the page.
//   node gen-shared-values.mjs cpp <config dir> <brand.json> <output dir>
//   node gen-shared-values.mjs ts <config dir> <brand.json> <output .ts>
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { writeIfChanged } from './write-if-changed.mjs';

const [, , form, configDir, brandFile, output] = process.argv;
const readJson = (path) => JSON.parse(readFileSync(path, 'utf8'));
const shared = readJson(join(configDir, 'shared-values.json'));
const { identity, window: mainWindow } = readJson(join(configDir, 'app.json'));
const brand = readJson(brandFile);

if (!Number.isInteger(shared.xrayStatsPort) || shared.xrayStatsPort < 1 || shared.xrayStatsPort > 65535) {
  throw new Error('xrayStatsPort must be a port number');
}
if (!/^[a-z][a-z0-9-]*$/.test(brand.id)) throw new Error('the brand id must be lower-case letters, digits and "-"');

const str = (text) => JSON.stringify(String(text));

const cpp = `// Generated from config/ by config/codegen/gen-shared-values.mjs. Do not edit.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvicor {

inline constexpr std::string_view kProductName = ${str(identity.productName)};
inline constexpr std::string_view kVersion = ${str(identity.version)};
inline constexpr std::string_view kMainWindowLabel = ${str(mainWindow.label)};
inline constexpr std::string_view kLogFileName = ${str(`${brand.id}-vpn-core.log`)};
// The statistics interface of the long-lived Xray core; the page writes it into every configuration.
inline constexpr std::uint16_t kXrayStatsPort = ${shared.xrayStatsPort};

}  // namespace halvicor
`;

const ts = `// Generated from config/shared-values.json by config/codegen/gen-shared-values.mjs; do not edit.
/** The statistics interface of the long-lived Xray core, as the back end queries it. */
export const xrayStatsPort = ${shared.xrayStatsPort};
`;

if (form === 'cpp') writeIfChanged(join(output, 'base', 'product.gen.hpp'), cpp);
else if (form === 'ts') writeIfChanged(output, ts);
else throw new Error('usage: gen-shared-values.mjs cpp|ts <config dir> <brand.json> <output>');

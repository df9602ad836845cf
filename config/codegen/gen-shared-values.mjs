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
const storedSession = shared.storedSession ?? {};
// One plain file name inside the store folder, as the store facility accepts it.
const isPlainFileName = (name) =>
  typeof name === 'string' && name.length > 0 && name.length <= 255 && name !== '.' && name !== '..' &&
  !/[/\\:\0]/.test(name);
if (!isPlainFileName(storedSession.storeFile)) throw new Error('storedSession.storeFile must be a plain file name');
if (typeof storedSession.key !== 'string' || !/^[A-Za-z0-9_.-]+$/.test(storedSession.key)) {
  throw new Error('storedSession.key must be letters, digits, "_", "." and "-"');
}
// Written into the page's document as an attribute value and found there again
// by its exact text: nothing that HTML would escape or read differently.
if (typeof storedSession.metaName !== 'string' || !/^[a-z][a-z0-9-]*$/.test(storedSession.metaName)) {
  throw new Error('storedSession.metaName must be lower-case letters, digits and "-"');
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
// The page's signed-in session: the store file and key it is kept under, and
// the meta element of the page's document that tells the page whether one is
// stored before any of its script runs.
inline constexpr std::string_view kSessionStoreFile = ${str(storedSession.storeFile)};
inline constexpr std::string_view kSessionStoreKey = ${str(storedSession.key)};
inline constexpr std::string_view kStoredSessionMetaName = ${str(storedSession.metaName)};

}  // namespace halvicor
`;

const ts = `// Generated from config/shared-values.json by config/codegen/gen-shared-values.mjs; do not edit.
/** The statistics interface of the long-lived Xray core, as the back end queries it. */
export const xrayStatsPort = ${shared.xrayStatsPort};
/** The store file of the signed-in session. */
export const sessionStoreFile = ${str(storedSession.storeFile)};
/** The key of the signed-in session in its store file. */
export const sessionStoreKey = ${str(storedSession.key)};
/** The meta element of the document in which the back end tells whether a session is stored. */
export const storedSessionMetaName = ${str(storedSession.metaName)};
`;

if (form === 'cpp') writeIfChanged(join(output, 'base', 'product.gen.hpp'), cpp);
else if (form === 'ts') writeIfChanged(output, ts);
else throw new Error('usage: gen-shared-values.mjs cpp|ts <config dir> <brand.json> <output>');

// Preparing a measurement configuration whose top object has many keys, timed
// by halvicor-bench-floors inside one process against a plain
// nlohmann::json::parse of the same text: the median of the rounds of each.
import { spawnSync } from 'node:child_process';

export const measureConfigKeys = 80000;

export function measureConfigTimes(floorsPath, rounds) {
  const run = spawnSync(floorsPath, ['measure-config', String(measureConfigKeys), String(rounds)], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${floorsPath} measure-config: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

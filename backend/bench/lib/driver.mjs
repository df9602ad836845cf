// The headless driver (halvicor-invoke) of a given build, as the end-to-end
// tests drive it.
import { startInvoke } from '../../tests/e2e/invoke.mjs';

export const startDriver = (program, env = {}) => startInvoke(env, program);

/** The command's reply; a rejection becomes an error. */
export async function commandReply(driver, cmd, args = {}) {
  const answer = await driver.command(cmd, args);
  if ('error' in answer) throw new Error(`${cmd}: ${answer.error}`);
  return answer.reply;
}

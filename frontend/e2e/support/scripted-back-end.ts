import type { Page } from '@playwright/test';

// The browser adapter's back end scripted by a test: the test's answers run in
// the page, every call to them is recorded, and the chatty commands answer null.

export interface BackEndCall {
  command: string;
  args: Record<string, unknown>;
}

type Answer = (args: Record<string, unknown>) => unknown;

declare global {
  interface Window {
    /** Set by the test's script before the page loads. */
    __scriptedAnswers?: Record<string, Answer>;
    __backEndCalls: BackEndCall[];
  }
}

/** Runs in the page before its own scripts. */
function recordCalls() {
  const calls: BackEndCall[] = [];
  window.__backEndCalls = calls;
  const quiet = ['log_line', 'set_tray_labels', 'set_minimize_to_tray'];
  window.__halvicorFakeBackEnd = Object.fromEntries([
    ...quiet.map((command) => [command, () => null]),
    ...Object.entries(window.__scriptedAnswers ?? {}).map(([command, answer]) => [
      command,
      (args: Record<string, unknown>) => {
        calls.push({ command, args });
        return answer(args);
      },
    ]),
  ]);
}

/** `answers` runs in the page (it may use nothing from the test) and sets `window.__scriptedAnswers`. */
export async function scriptBackEnd(page: Page, answers: () => void) {
  await page.addInitScript(answers);
  await page.addInitScript(recordCalls);
}

/** The arguments of every recorded call of `command`, oldest first. */
export const callsOf = (page: Page, command: string) =>
  page.evaluate((name) => window.__backEndCalls.filter((c) => c.command === name).map((c) => c.args), command);

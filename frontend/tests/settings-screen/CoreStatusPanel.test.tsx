import { screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { deferred, renderSettings } from './render-settings';

const core = (fields: object) => ({ present: true, version: '25.1.30', path: '/opt/xray', error: '', ...fields });
const panel = () => screen.getByTestId('core-panel');

describe('the core panel', () => {
  it.each<[string, () => unknown, string, string[], string | null]>([
    ['present with a version', () => core({}), 'ready', ['Core ready', 'Version \u206625.1.30\u2069'], null],
    ['present with an empty version', () => core({ version: '' }), 'missing', ['Core unavailable'], null],
    ['missing with its error', () => core({ present: false, version: '', error: 'xray.exe not found next to the program' }), 'missing', ['Core unavailable'], 'xray.exe not found next to the program'],
    ['failing to answer', () => Promise.reject('xray version: exit status 2'), 'missing', ['Core unavailable'], 'xray version: exit status 2'],
  ])('shows a core %s', async (_, answer, state, texts, error) => {
    renderSettings({ backEnd: { xray_core_status: answer } });
    const status = await within(panel()).findByTestId('core-status');
    expect(status.dataset.state).toBe(state);
    for (const text of texts) expect(status.textContent).toContain(text);
    expect(within(panel()).queryByTestId('core-error')?.textContent ?? null).toBe(error);
  });

  it('shows a spinner until the core answers, and asks once', async () => {
    const answer = deferred<object>();
    const page = renderSettings({ backEnd: { xray_core_status: () => answer.promise } });
    expect(within(panel()).getByRole('status', { name: 'Loading' })).toBeTruthy();
    answer.resolve(core({}));
    await within(panel()).findByTestId('core-status');
    expect(page.callsOf('xray_core_status')).toHaveLength(1);
  });
});

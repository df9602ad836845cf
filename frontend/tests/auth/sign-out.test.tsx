import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createQueryClient, onSessionChange } from '../../src/api';
import { App } from '../../src/App';
import { AppProviders } from '../../src/registry';
import { setFakeHandler } from '../../src/shell/browser';
import { failed, ok, signedIn, startFakeService, type FakeService } from '../api/fake-service';
import { handshake } from '../connection/harness';
import { service, wireGuard } from '../routes/route-records';

vi.mock('../../src/telemetry', () => ({ trackEvent: vi.fn(), reportAppError: vi.fn() }));

// The whole page renders slowly on a busy machine; nothing here is timed.
vi.setConfig({ testTimeout: 30_000 });
beforeAll(() => import('../../src/layout/AppLayout'), 30_000);

// Two accounts on one service stand-in: the first owns service 101 with its
// WireGuard connection 201, the second owns nothing. The back end holds the
// first account's tunnel until it is told to take it down.
let account: 1 | 2;
let tunnelUp: boolean;
let steps: string[];
let stand: FakeService;

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('locale', 'en');
  localStorage.setItem('settings', JSON.stringify({ selection: { serviceId: 101, connectionId: 201, tunnelId: 301, nodeId: null } }));
  account = 1;
  tunnelUp = true;
  steps = [];
  stand = startFakeService((request) => {
    if (request.path === '/auth/logout') {
      steps.push('logout');
      return { status: 204 };
    }
    if (request.path === '/services') return ok({ services: account === 1 ? [service(101)] : [] });
    if (request.path === '/services/101/connections' && account === 1) return ok({ connections: [wireGuard(201, [301])] });
    if (request.path === '/init') return ok({ announcements: [] });
    return failed(404, account === 1 ? 'NOT_FOUND' : 'SERVICE_NOT_FOUND');
  });
  setFakeHandler('connection_status', () => ({ connected: tunnelUp, active: tunnelUp, address: tunnelUp ? '10.66.0.2' : null }));
  setFakeHandler('xray_status', () => ({ running: false, present: true }));
  setFakeHandler('tunnel_stats', () => handshake);
  setFakeHandler('disconnect', () => {
    steps.push('disconnect');
    tunnelUp = false;
    return null;
  });
});

// The signed-in screens are a chunk of their own; its first load may be slow on a busy machine.
const patiently = { timeout: 20_000 };
const pill = () => screen.getByTestId('status-pill');
const navButton = (name: string) => within(screen.getByRole('navigation')).getByRole('button', { name });

describe('signing out', () => {
  it('takes the tunnel down before the session goes, and leaves the next account nothing of the first', async () => {
    await signedIn(1);
    const stop = onSessionChange((session) => void (session || steps.push('session cleared')));
    render(
      <AppProviders queryClient={createQueryClient()}>
        <App />
      </AppProviders>,
    );
    await screen.findByRole('navigation', {}, patiently);
    await waitFor(() => expect(pill().getAttribute('data-status')).toBe('connected'), patiently);
    await waitFor(() => expect(stand.to('/services/101/connections').length).toBeGreaterThan(0), patiently);

    fireEvent.click(navButton('Sign out'));
    expect(await screen.findByText('Sign in', {}, patiently)).toBeTruthy();
    stop();
    expect(steps).toEqual(['logout', 'disconnect', 'session cleared']);
    expect(JSON.parse(localStorage.getItem('settings')!).selection).toEqual({
      serviceId: null, connectionId: null, tunnelId: null, nodeId: null,
    });

    const mark = stand.requests.length;
    account = 2;
    await act(() => signedIn(2));
    await screen.findByRole('navigation', {}, patiently);
    await waitFor(() => expect(stand.requests.slice(mark).some((r) => r.path === '/services')).toBe(true), patiently);
    expect(pill().getAttribute('data-status')).toBe('idle');
    expect(screen.queryByTestId('connection-stats')).toBeNull();
    expect(stand.requests.slice(mark).filter((r) => /\/(101|201|301)(\/|$)/.test(r.path)).map((r) => r.path)).toEqual([]);
  });
});

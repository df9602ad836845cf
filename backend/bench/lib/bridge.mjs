// The bridge's round trip: a trivial command called from the page and
// answered over the web channel, one call at a time. The page's own channel
// is replaced by one of the benchmark's (a transport serves one channel), so
// this runs last on a program that is then stopped.
//
// The page's clock ticks in tenths of a millisecond, as long as a whole
// round trip, so a call's own time says little below that. The calls run
// back to back and the time is taken as each ends: p99 is of single calls,
// and p50 is over blocks of calls, the median of each block's mean call,
// which that clock measures to a fraction of its tick.
import { median, percentile } from './stats.mjs';

// Not counted: the first calls warm up the channel and the command path.
const warmUpCalls = 50;
// Only ends a run whose calls go unanswered, as when the bridge answers in a
// way this does not listen for; watched beside the calls, not in their time.
const stallLimitMs = 10_000;

const roundTripsExpression = (calls) => `(async () => {
  const bridge = await new Promise((done) =>
    new QWebChannel(qt.webChannelTransport, (channel) => done(channel.objects.halvicor)));
  const waiting = new Map();
  let answered = 0;
  bridge.reply.connect((id) => {
    answered++;
    const done = waiting.get(id);
    waiting.delete(id);
    done?.();
  });
  const run = (async () => {
    const ends = [];
    for (let i = 0; i < ${warmUpCalls + calls}; i++) {
      const id = 'bench-' + i;
      await new Promise((done) => {
        waiting.set(id, done);
        bridge.call(id, 'command', 'log_file_path', '{}');
      });
      if (i >= ${warmUpCalls} - 1) ends.push(performance.now());
    }
    return ends;
  })();
  let watchdog;
  const stalled = new Promise((_, fail) => {
    let seen = -1;
    watchdog = setInterval(() => {
      if (answered === seen) fail(new Error('the bridge stopped answering after ' + answered + ' calls'));
      seen = answered;
    }, ${stallLimitMs});
  });
  try {
    return await Promise.race([run, stalled]);
  } finally {
    clearInterval(watchdog);
  }
})()`;

export const blockCalls = 20;

/**
 * From the times at which back-to-back calls ended (the first the end of the
 * call before them): p50, the median of the blocks' mean call, and p99 of
 * single calls, in ms.
 */
export function roundTripSummary(ends) {
  const single = ends.slice(1).map((end, i) => end - ends[i]);
  const blocks = [];
  for (let i = 0; i + blockCalls < ends.length; i += blockCalls) blocks.push((ends[i + blockCalls] - ends[i]) / blockCalls);
  return { calls: single.length, p50: median(blocks), p99: percentile(single, 0.99) };
}

/** p50 and p99 in ms of `calls` round trips through the page's bridge object. */
export async function bridgeRoundTrips(page, calls) {
  return roundTripSummary(await page.evaluate(roundTripsExpression(calls)));
}

/** The same over the headless driver's standard input and output. */
export async function invokeRoundTrips(invoke, calls) {
  const ends = [];
  for (let i = 0; i < warmUpCalls + calls; i++) {
    await invoke.command('log_file_path');
    if (i >= warmUpCalls - 1) ends.push(performance.now());
  }
  return roundTripSummary(ends);
}

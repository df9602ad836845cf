// The bridge's round trip: a trivial command called from the page and
// answered over the web channel, one call at a time. The page's own channel
// is replaced by one of the benchmark's (a transport serves one channel), so
// this runs last on a program that is then stopped.
import { percentile } from './stats.mjs';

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
    const times = [];
    for (let i = 0; i < ${warmUpCalls + calls}; i++) {
      const id = 'bench-' + i;
      const start = performance.now();
      await new Promise((done) => {
        waiting.set(id, done);
        bridge.call(id, 'command', 'log_file_path', '{}');
      });
      if (i >= ${warmUpCalls}) times.push(performance.now() - start);
    }
    return times;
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

const summary = (times) => ({ calls: times.length, p50: percentile(times, 0.5), p99: percentile(times, 0.99) });

/** p50 and p99 in ms of `calls` round trips through the page's bridge object. */
export async function bridgeRoundTrips(page, calls) {
  return summary(await page.evaluate(roundTripsExpression(calls)));
}

/** The same over the headless driver's standard input and output. */
export async function invokeRoundTrips(invoke, calls) {
  const times = [];
  for (let i = 0; i < warmUpCalls + calls; i++) {
    const start = performance.now();
    await invoke.command('log_file_path');
    if (i >= warmUpCalls) times.push(performance.now() - start);
  }
  return summary(times);
}

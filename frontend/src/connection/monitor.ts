export const monitorEveryMs = 2000;

/** Tells a tick whether it still belongs to the running monitor. */
export type StillCurrent = () => boolean;

/**
 * Runs a tick at once and then every interval. A tick that is still running
 * when the next one is due makes that one skip, so ticks never overlap; a tick
 * of a stopped or restarted monitor learns so through its `StillCurrent`.
 */
export class Monitor {
  private run = 0;
  private timer: ReturnType<typeof setInterval> | undefined;

  constructor(private readonly everyMs = monitorEveryMs) {}

  start(tick: (stillCurrent: StillCurrent) => Promise<void>, belongs: StillCurrent): void {
    this.stop();
    const run = this.run;
    const stillCurrent = () => run === this.run && belongs();
    let busy = false;
    const once = () => {
      if (busy || !stillCurrent()) return;
      busy = true;
      tick(stillCurrent)
        .catch(() => {
          // a tick that fails leaves the next one to try
        })
        .finally(() => {
          busy = false;
        });
    };
    this.timer = setInterval(once, this.everyMs);
    once();
  }

  stop(): void {
    this.run += 1;
    if (this.timer !== undefined) clearInterval(this.timer);
    this.timer = undefined;
  }
}

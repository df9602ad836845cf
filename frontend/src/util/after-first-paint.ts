/**
 * Runs `work` once, when the engine reports the page's first contentful
 * paint. A page that does not paint (its window hidden at start) runs it
 * after `fallbackMs`, and so does an engine without paint timing.
 */
export function afterFirstPaint(work: () => void, fallbackMs = 3000): void {
  let done = false;
  let observer: PerformanceObserver | undefined;
  const run = () => {
    if (done) return;
    done = true;
    observer?.disconnect();
    clearTimeout(timer);
    work();
  };
  const timer = setTimeout(run, fallbackMs);
  try {
    observer = new PerformanceObserver((list) => {
      if (list.getEntriesByName('first-contentful-paint').length > 0) run();
    });
    observer.observe({ type: 'paint', buffered: true });
  } catch {
    // no paint timing: the timer decides
  }
}

// When the sign-in form first takes input: its mobile number field present,
// with a box on screen, not hidden and enabled. An observer in the page notes
// the time on the page's own clock (performance.now(), from the navigation's
// start, as the paint entries are).
//
// The engine opens its devtools port only after it has started the
// navigation, so the observer goes into the page's document as soon as that
// document is there, while it loads. Put in late, it may find the form already
// showing at its first look: that look's time is then all it knows, an upper
// bound, and it says so.
//
// It looks only when the engine is about to draw a frame (an animation frame
// asked for whenever the document changes), so a field that is in the
// document but waits for its style sheet, or is still hidden, does not count
// until a frame would show it. Once ready it stops; it gives up looking after
// a while, so a page that never shows the form is left idle as any other.

export const formField = 'form input[type="tel"]';
const giveUpFrames = 1200; // about twenty seconds of frames; only ends a page without the form

export const formReadyObserver = `(() => {
  if (window.__halvicorBenchForm) return;
  const note = (window.__halvicorBenchForm = { readyAt: null, exact: true });
  let frames = 0;
  let firstLook = true;
  let asked = false;
  const shown = (field) => {
    if (field.disabled || field.readOnly || field.closest('fieldset:disabled, [inert], [aria-disabled="true"]')) return false;
    const box = field.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return false;
    if (box.right <= 0 || box.bottom <= 0 || box.left >= innerWidth || box.top >= innerHeight) return false;
    if (getComputedStyle(field).visibility !== 'visible') return false;
    for (let node = field; node; node = node.parentElement) {
      if (Number(getComputedStyle(node).opacity) === 0) return false;
    }
    return true;
  };
  const look = () => {
    asked = false;
    if (note.readyAt !== null) return;
    const field = document.querySelector(${JSON.stringify(formField)});
    if (field && shown(field)) {
      note.readyAt = performance.now();
      note.exact = !firstLook;
      observer.disconnect();
      return;
    }
    firstLook = false;
    // A field already there may only be waiting for its style: looked at
    // again each frame until it shows.
    if (field && ++frames < ${giveUpFrames}) ask();
  };
  const ask = () => {
    if (asked) return;
    asked = true;
    requestAnimationFrame(look);
  };
  const observer = new MutationObserver(ask);
  observer.observe(document, { childList: true, subtree: true, attributes: true });
  ask();
})()`;

/**
 * { watched: true, readyAt, exact } once the observer noted the form (exact:
 * false when readyAt is only the time of its first look); { watched: false }
 * when it never got into this document; null until then.
 */
export const formReadyExpression = `(() => {
  const note = window.__halvicorBenchForm;
  if (!note) return { watched: false, readyAt: null, exact: false };
  return note.readyAt === null ? null : { watched: true, readyAt: note.readyAt, exact: note.exact };
})()`;

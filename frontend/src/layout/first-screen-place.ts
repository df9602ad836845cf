import type { StartPhase } from '../auth/AuthProvider';
import { expectsSession } from '../auth/session-hint';
import { storedLocale } from '../i18n/stored-locale';
import type { LocaleCode } from '../i18n/locales';

// The build writes the page's first screens into the document as templates,
// one for each start phase and language; the inline script after the root
// element puts the one for the stored choices into it before the first paint,
// and the page's script hydrates it.

const templateAttribute = 'data-first-screen';
const startPhases: readonly StartPhase[] = ['signedOut', 'loading'];

/** The name of the template that holds the first screen of `phase` in `locale`. */
export const firstScreenName = (phase: StartPhase, locale: LocaleCode): string => `${phase}:${locale}`;

/** The HTML of the template of `name`. */
export const firstScreenTemplate = (name: string, markup: string): string =>
  `<template ${templateAttribute}="${name}">${markup}</template>`;

/**
 * Puts the first screen for the stored language and the phase the last run
 * ended in into `root`, and focuses its form's first field as the screen does
 * when it opens. A document without the templates is left as it is.
 */
export function placeFirstScreen(root: HTMLElement): void {
  const phase: StartPhase = expectsSession() ? 'loading' : 'signedOut';
  const templates = document.querySelectorAll<HTMLTemplateElement>(`template[${templateAttribute}]`);
  const wanted = firstScreenName(phase, storedLocale());
  for (const template of templates) {
    if (template.getAttribute(templateAttribute) === wanted && root.childNodes.length === 0) {
      root.append(template.content);
      root.dataset.startPhase = phase;
    }
    template.remove();
  }
  root.querySelector<HTMLElement>('form input')?.focus();
}

/** The start phase of the first screen `placeFirstScreen` put into `root`, if it put one there. */
export function startScreenOf(root: HTMLElement): StartPhase | null {
  const phase = root.dataset.startPhase;
  return startPhases.find((known) => known === phase) ?? null;
}

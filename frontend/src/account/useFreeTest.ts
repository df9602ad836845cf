import { useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { createTestConfig, errorMessageKey, useTestConfigQuery } from '../api';
import type { MessageKey } from '../i18n';
import { useSettings, type Identifier } from '../settings';
import { isRecord } from '../util/is-record';
import { launchConfetti } from './confetti';
import { useOpenings } from './openings';
import { textOf } from './records';
import { selectChangedService } from './select-service';

export interface CreatedTest {
  id: Identifier | null;
  title: string | null;
}

export interface FirstLoginGift {
  title: string | null;
  message: string | null;
}

/** The free-test dialog's state: the configuration, the chosen type, the request and what it created. */
export function useFreeTest(open: boolean) {
  const client = useQueryClient();
  const { selectRoute } = useSettings();
  // Never fresh: every opening asks again, so the counts shown are the service's.
  const config = useTestConfigQuery(open);
  const [selected, setSelected] = useState<string | null>(null);
  const [error, setError] = useState<MessageKey | null>(null);
  const [created, setCreated] = useState<CreatedTest | null>(null);
  const [gift, setGift] = useState<FirstLoginGift | null>(null);
  const [running, setRunning] = useState(0);
  const shown = useRef<CreatedTest | null>(null);
  shown.current = created;

  const openings = useOpenings(open, () => {
    if (shown.current) void selectChangedService(client, selectRoute, shown.current.id);
    setSelected(null);
    setError(null);
    setCreated(null);
    setGift(null);
    setRunning(0);
  });

  async function create() {
    if (selected === null) return;
    const mark = openings.begin();
    setRunning((count) => count + 1);
    try {
      const answer = await createTestConfig(selected);
      void client.invalidateQueries({ queryKey: ['testConfig'] });
      const service = isRecord(answer.service) ? answer.service : {};
      const test: CreatedTest = { id: (service.id as Identifier | undefined) ?? null, title: textOf(service.title) };
      if (openings.closedSince(mark)) {
        await selectChangedService(client, selectRoute, test.id);
        return;
      }
      setCreated(test);
      setGift(answer.gift ? { title: textOf(answer.gift.title), message: textOf(answer.gift.message) } : null);
      launchConfetti();
    } catch (failure) {
      if (!openings.closedSince(mark)) setError(errorMessageKey(failure));
    } finally {
      if (!openings.closedSince(mark)) setRunning((count) => count - 1);
    }
  }

  return {
    config,
    selected,
    error,
    created,
    gift,
    creating: running > 0,
    select(type: string) {
      setSelected(type);
      setError(null);
    },
    create: () => void create(),
  };
}

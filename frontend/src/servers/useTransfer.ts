import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessageKey, requestTransfer } from '../api';
import { useConnection } from '../connection';
import { useI18n } from '../i18n';
import type { Service } from '../routes';
import { useSettings, type Identifier } from '../settings';
import type { TransferServer } from './transfer-targets';

/**
 * The confirmation step of a server change: the chosen server, the running
 * request and its error. Everything is forgotten when the dialog closes.
 */
export function useTransfer(service: Service | null, open: boolean, close: () => void) {
  const { t } = useI18n();
  const { selectRoute } = useSettings();
  const { status, disconnect } = useConnection();
  const queryClient = useQueryClient();
  const [chosen, setChosen] = useState<TransferServer | null>(null);
  const [working, setWorking] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // One request key per server for as long as the dialog stays open: a retry
  // after a failure or a time-out that in fact went through is then answered
  // from the service's record of the first request instead of spending a
  // second change of the month.
  const requestKeys = useRef(new Map<Identifier, string>());

  useEffect(() => {
    if (open) return;
    setChosen(null);
    setError(null);
    requestKeys.current = new Map();
  }, [open]);

  const keyFor = (serverId: Identifier) => {
    let key = requestKeys.current.get(serverId);
    if (key === undefined) {
      key = crypto.randomUUID();
      requestKeys.current.set(serverId, key);
    }
    return key;
  };

  const confirm = async () => {
    if (working || !chosen || !service) return;
    setWorking(true);
    setError(null);
    try {
      // The tunnel points at the old server, which stops serving it.
      if (status === 'connected' || status === 'connecting') await disconnect();
      await requestTransfer(service.id, { target_server_id: chosen.id, request_key: keyFor(chosen.id) });
      selectRoute({ connectionId: null, tunnelId: null });
      await queryClient.invalidateQueries();
      setChosen(null);
      close();
    } catch (failure) {
      setError(t(errorMessageKey(failure)));
    } finally {
      setWorking(false);
    }
  };

  const back = useCallback(() => setChosen(null), []);
  return { chosen, choose: setChosen, back, working, error, confirm, mustDisconnect: status === 'connected' || status === 'connecting' };
}

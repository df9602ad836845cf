import { useState } from 'react';
import { errorMessageKey } from '../api';
import type { MessageKey } from '../i18n';

/**
 * One form's request to the service: whether it runs, and the form's error
 * line, which the request's failure and the attachment picker share.
 */
export function useSubmission() {
  const [error, setError] = useState<MessageKey | null>(null);
  const [sending, setSending] = useState(false);

  const submit = async (request: () => Promise<void>) => {
    setError(null);
    setSending(true);
    try {
      await request();
    } catch (failure) {
      setError(errorMessageKey(failure));
    } finally {
      setSending(false);
    }
  };

  return { error, setError, sending, submit };
}

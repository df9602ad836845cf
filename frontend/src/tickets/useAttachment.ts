import { useEffect, useState } from 'react';
import { downloadAttachment } from '../api';
import { loadAttachment, type AttachmentState } from './attachment-load';

/** The attachment at `address`, downloaded while the caller is shown and released after. */
export function useAttachment(address: string): AttachmentState {
  const [state, setState] = useState<AttachmentState>({ phase: 'loading' });
  useEffect(() => loadAttachment(address, downloadAttachment, setState), [address]);
  return state;
}

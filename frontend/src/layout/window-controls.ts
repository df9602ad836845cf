import { getShell } from '../shell';

// The current window, through the desktop shell. The page has nothing to do
// when one of these fails, so the callers ignore failures.
const windowOperation = <T = null>(operation: string) => getShell().facility<T>('window', operation);

export const windowControls = {
  minimize: () => windowOperation('minimize'),
  toggleMaximize: () => windowOperation('toggle_maximize'),
  close: () => windowOperation('close'),
  startDragging: () => windowOperation('start_dragging'),
  isMaximized: () => windowOperation<boolean>('is_maximized'),
};

import { screens } from './screens';
import { navItems, useNavigation, type ViewId } from '../navigation';

const fallback: ViewId = 'connection';

/** The screen of the current view; an unknown view shows the connection screen. */
export function ViewSwitch() {
  const { view } = useNavigation();
  const known = navItems.some((item) => item.id === view);
  const Screen = screens[known ? view : fallback];
  return Screen ? <Screen /> : null;
}

import type { ComponentType } from 'react';
import { AccountScreen } from '../account';
import { HomeScreen } from '../home';
import { ServersScreen } from '../servers';
import { SplitTunnelScreen } from '../split';
import { SettingsScreen } from '../settings-screen';
import { useNavigation } from './NavigationProvider';
import { navItems, type ViewId } from './views';

// A view whose screen has not been written yet shows an empty content area.
const screens: Partial<Record<ViewId, ComponentType>> = {
  connection: HomeScreen,
  servers: ServersScreen,
  split: SplitTunnelScreen,
  settings: SettingsScreen,
  account: AccountScreen,
};

const fallback: ViewId = 'connection';

/** The screen of the current view; an unknown view shows the connection screen. */
export function ViewSwitch() {
  const { view } = useNavigation();
  const known = navItems.some((item) => item.id === view);
  const Screen = screens[known ? view : fallback];
  return Screen ? <Screen /> : null;
}

import type { ComponentType } from 'react';
import { AccountScreen } from '../account';
import { HomeScreen } from '../home';
import type { ViewId } from '../navigation';
import { ServersScreen } from '../servers';
import { SettingsScreen } from '../settings-screen';
import { SplitTunnelScreen } from '../split';
import { TicketsScreen } from '../tickets';

// Features join the page here and in `providers`: nothing below this folder
// imports it, so no feature needs to know another to be shown.

/** The screen of each view; a view whose screen has not been written yet shows an empty content area. */
export const screens: Readonly<Partial<Record<ViewId, ComponentType>>> = {
  connection: HomeScreen,
  servers: ServersScreen,
  split: SplitTunnelScreen,
  tickets: TicketsScreen,
  settings: SettingsScreen,
  account: AccountScreen,
};

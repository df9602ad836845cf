import {
  GlobeIcon,
  JoystickIcon,
  LifeBuoyIcon,
  RadioIcon,
  SettingsIcon,
  UserIcon,
  type LucideIcon,
} from 'lucide-react';
import type { MessageKey } from '../i18n';

export type ViewId = 'connection' | 'servers' | 'split' | 'tickets' | 'settings' | 'account';

export interface NavItem {
  readonly id: ViewId;
  readonly labelKey: MessageKey;
  readonly icon: LucideIcon;
}

/** The views of the side navigation, in their order. */
export const navItems: readonly NavItem[] = [
  { id: 'connection', labelKey: 'nav.connection', icon: RadioIcon },
  { id: 'servers', labelKey: 'nav.servers', icon: GlobeIcon },
  { id: 'split', labelKey: 'nav.split', icon: JoystickIcon },
  { id: 'tickets', labelKey: 'nav.tickets', icon: LifeBuoyIcon },
  { id: 'settings', labelKey: 'nav.settings', icon: SettingsIcon },
  { id: 'account', labelKey: 'nav.account', icon: UserIcon },
];

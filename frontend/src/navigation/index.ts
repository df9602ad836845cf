export { NavigationProvider, useNavigation, type Navigation } from './NavigationProvider';
export { navItems, type NavItem, type ViewId } from './views';

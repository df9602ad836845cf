export { cn } from './cn';
export { Button, buttonVariants, type ButtonProps } from './Button';
export { Badge, badgeVariants, type BadgeProps } from './Badge';
export { Input } from './Input';
export { Label } from './Label';
export {
  Select,
  SelectContent,
  SelectGroup,
  SelectItem,
  SelectLabel,
  SelectScrollDownButton,
  SelectScrollUpButton,
  SelectSeparator,
  SelectTrigger,
  SelectValue,
} from './Select';
export { Separator } from './Separator';
export { Switch, type SwitchProps } from './Switch';
export {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogOverlay,
  DialogPortal,
  DialogTitle,
  DialogTrigger,
  type DialogContentProps,
} from './Dialog';
export { Spinner } from './Spinner';
export { PageHeader, type PageHeaderProps } from './PageHeader';
export { useCountdown } from './useCountdown';
export { BrandLogo } from '../../brand/BrandLogo';
export { Identifier, OwnDirection } from './Bidi';

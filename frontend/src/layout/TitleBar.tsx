import { CopyIcon, MinusIcon, SquareIcon, XIcon } from 'lucide-react';
import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { BrandConfig } from '../brand/brand';
import { BrandLogo, cn } from '../components/ui';
import { useI18n } from '../i18n';
import { windowControls } from './window-controls';

const ignore = () => {};

function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let current = true;
    const read = () => {
      windowControls.isMaximized().then((value) => current && setMaximized(value === true), ignore);
    };
    read();
    window.addEventListener('resize', read);
    return () => {
      current = false;
      window.removeEventListener('resize', read);
    };
  }, []);
  return maximized;
}

/** The frameless window's own title bar; always left to right. */
export function TitleBar() {
  const { t } = useI18n();
  const maximized = useMaximized();
  // A press only starts a window move once the mouse moves with it, so that a
  // double-click reaches the page instead of the window manager.
  const pressed = useRef(false);

  const onMouseDown = (event: MouseEvent) => {
    pressed.current = event.button === 0 && event.detail < 2;
  };
  const onMouseMove = (event: MouseEvent) => {
    if (!pressed.current || (event.buttons & 1) === 0) return;
    pressed.current = false;
    windowControls.startDragging().catch(ignore);
  };
  const release = () => {
    pressed.current = false;
  };

  const maximizeLabel = t(maximized ? 'titlebar.restore' : 'titlebar.maximize');
  const MaximizeIcon = maximized ? CopyIcon : SquareIcon;

  return (
    <div dir="ltr" className="flex h-9 shrink-0 select-none items-stretch border-b bg-sidebar text-sidebar-foreground">
      <div
        data-testid="titlebar-move-area"
        className="flex min-w-0 flex-1 items-center gap-2 px-3"
        onMouseDown={onMouseDown}
        onMouseMove={onMouseMove}
        onMouseUp={release}
        onMouseLeave={release}
        onDoubleClick={() => windowControls.toggleMaximize().catch(ignore)}
      >
        <BrandLogo className="pointer-events-none size-4" />
        <span data-testid="window-title" className="pointer-events-none truncate text-xs text-muted-foreground">
          {BrandConfig.windowTitle}
        </span>
      </div>
      <TitleButton label={t('titlebar.minimize')} onClick={() => windowControls.minimize().catch(ignore)}>
        <MinusIcon aria-hidden="true" />
      </TitleButton>
      <TitleButton label={maximizeLabel} onClick={() => windowControls.toggleMaximize().catch(ignore)}>
        <MaximizeIcon aria-hidden="true" className="!size-3.5" />
      </TitleButton>
      <TitleButton
        label={t('titlebar.close')}
        className="hover:bg-red-600 hover:text-white"
        onClick={() => windowControls.close().catch(ignore)}
      >
        <XIcon aria-hidden="true" />
      </TitleButton>
    </div>
  );
}

interface TitleButtonProps {
  label: string;
  className?: string;
  onClick(): void;
  children: ReactNode;
}

function TitleButton({ label, className, onClick, children }: TitleButtonProps) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className={cn(
        'flex w-11 items-center justify-center text-muted-foreground outline-none transition-colors hover:bg-accent hover:text-accent-foreground focus-visible:bg-accent [&_svg]:size-4',
        className,
      )}
    >
      {children}
    </button>
  );
}

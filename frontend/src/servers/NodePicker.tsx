import { useEffect } from 'react';
import { Badge, Spinner, OwnDirection } from '../components/ui';
import { useFormatters, useI18n } from '../i18n';
import { useNodeProbe, type NodeResult } from '../probing';
import type { SubscriptionNode } from '../links';
import { useRouteSelection } from '../routes';
import { ChoiceButton } from './ChoiceButton';
import { latencyTone, nodeResultOf } from './node-result';
import { NodesUnsupported } from './NodesUnsupported';
import { PickerDialog } from './PickerDialog';
import type { OpenState } from './open-state';
import { toneClass } from './tones';

function NodeLatency({ result }: { result: NodeResult }) {
  const { t } = useI18n();
  const format = useFormatters();
  if (result.state === 'testing') return <span className="text-xs text-muted-foreground">{t('probe.testing')}</span>;
  if (result.state === 'failed') return <OwnDirection className={`text-xs ${toneClass.red}`} text={result.reason} />;
  return <span className={`text-sm font-medium tabular-nums ${toneClass[latencyTone(result.ms)]}`}>{format.ms(result.ms)}</span>;
}

/** Chooses a server of the selected subscription, measuring them all on opening. */
export function NodePicker({ open, onOpenChange }: OpenState) {
  const { t } = useI18n();
  const { nodes, nodeId, selectRoute } = useRouteSelection();
  const probe = useNodeProbe();
  const list = nodes.nodes;
  const { scan, stop } = probe;

  // Closing ends the scan: the picker stays mounted, so only this stops it.
  useEffect(() => {
    if (!open || list.length === 0) return;
    void scan(list);
    return stop;
  }, [open, list, scan, stop]);

  const choose = (node: SubscriptionNode) => {
    selectRoute({ nodeId: node.id });
    onOpenChange(false);
  };

  return (
    <PickerDialog open={open} onOpenChange={onOpenChange} title={t('home.nodePicker')} busy={probe.scanning} testId="node-picker">
      {nodes.isLoading ? (
        <Spinner className="mx-auto size-6" />
      ) : list.length === 0 ? (
        <p className="text-sm text-muted-foreground">{t('home.noNodes')}</p>
      ) : (
        list.map((node) => {
          const result = nodeResultOf(probe.results, node.id);
          return (
            <ChoiceButton key={node.id} data-testid="node-choice" selected={node.id === nodeId} onClick={() => choose(node)}>
              <OwnDirection className="min-w-0 flex-1 truncate text-sm font-medium" text={node.name} />
              <Badge variant="secondary">{node.protocol.toUpperCase()}</Badge>
              {result && <NodeLatency result={result} />}
            </ChoiceButton>
          );
        })
      )}
      <NodesUnsupported count={nodes.unsupported} />
    </PickerDialog>
  );
}

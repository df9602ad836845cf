import { Badge, Button, Spinner, OwnDirection } from '../components/ui';
import { useFormatters, useI18n } from '../i18n';
import type { SubscriptionNode } from '../links';
import { useNodeProbe, type NodeResult } from '../probing';
import { useSubscriptionNodes, type Connection, type Service } from '../routes';
import { useSettings } from '../settings';
import { nodeResultOf } from './node-result';
import { NodesUnsupported } from './NodesUnsupported';
import { toneClass } from './tones';

function NodeResultText({ result }: { result: NodeResult | undefined }) {
  const { t } = useI18n();
  const format = useFormatters();
  if (result?.state === 'ok') return <span className="text-sm tabular-nums">{format.ms(result.ms)}</span>;
  if (result?.state === 'failed') return <OwnDirection className={`text-xs ${toneClass.red}`} text={result.reason} />;
  return <span className="text-xs text-muted-foreground">{t(result?.state === 'testing' ? 'probe.testing' : 'servers.untested')}</span>;
}

export interface NodeListProps {
  service: Service;
  connection: Connection;
}

/** A subscription's servers on the servers screen, measured on demand; using one stays on this screen. */
export function NodeList({ service, connection }: NodeListProps) {
  const { t, n } = useI18n();
  const { settings, selectRoute } = useSettings();
  const nodes = useSubscriptionNodes(service.id, connection);
  const probe = useNodeProbe();

  if (nodes.isLoading) return <Spinner className="mx-auto size-5" />;
  if (nodes.nodes.length === 0) {
    // A subscription whose every server needs a transport this app lacks says so, not just that it is empty.
    return (
      <div className="flex flex-col gap-1">
        <p className="text-sm text-muted-foreground">{t('home.noNodes')}</p>
        <NodesUnsupported count={nodes.unsupported} />
      </div>
    );
  }

  const use = (node: SubscriptionNode) => selectRoute({ serviceId: service.id, connectionId: connection.id, nodeId: node.id });
  return (
    <div data-testid="node-list" className="flex flex-col gap-2">
      <div className="flex items-center justify-between gap-2">
        <span className="text-xs text-muted-foreground">{t('servers.nodeCount', { count: n(nodes.nodes.length) })}</span>
        <Button size="xs" variant="outline" disabled={probe.scanning} onClick={() => void probe.scan(nodes.nodes)}>
          {probe.scanning && <Spinner />}
          {t(probe.scanning ? 'servers.testing' : 'servers.testAll')}
        </Button>
      </div>
      <ul className="flex flex-col divide-y divide-border">
        {nodes.nodes.map((node) => {
          const inUse = node.id === settings.selection.nodeId;
          return (
            <li key={node.id} data-testid="node-row" className="flex items-center gap-3 py-2">
              <OwnDirection className="min-w-0 flex-1 truncate text-sm font-medium" text={node.name} />
              <Badge variant="secondary">{node.protocol.toUpperCase()}</Badge>
              <NodeResultText result={nodeResultOf(probe.results, node.id)} />
              <Button size="sm" variant={inUse ? 'default' : 'outline'} onClick={() => use(node)}>
                {t(inUse ? 'servers.inUse' : 'servers.use')}
              </Button>
            </li>
          );
        })}
      </ul>
      <NodesUnsupported count={nodes.unsupported} />
    </div>
  );
}

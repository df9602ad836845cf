#!/usr/bin/env bash
# wg-peer.sh - a real WireGuard peer (wireguard-go, user space) in a private
# network namespace, for the tests that probe or connect to a peer. Nothing it
# starts can reach beyond this machine: the peer's tunnel lives in a namespace
# whose only interfaces are lo and the tunnel itself.
#
# Needs root, /dev/net/tun, wireguard-go, wireguard-tools and iproute2
# (scripts/install-deps installs them).
#
# Usage:
#   wg-peer.sh up [options]        start the peer; prints KEY=VALUE lines (below).
#                                  Idempotent: re-prints them if already up.
#   wg-peer.sh down --name N       stop it; delete its namespace, veth and state
#   wg-peer.sh status --name N     'wg show' of the peer (exit 3 if down)
#   wg-peer.sh info --name N       re-print the KEY=VALUE lines
#   wg-peer.sh add-client --name N --client-pubkey K --client-addr A.B.C.D/32
#                                  let one more client key in, with its own
#                                  tunnel address
#   wg-peer.sh selftest --name N   handshake + ping of the peer's tunnel address
#                                  with a throw-away wireguard-go client in a
#                                  namespace of its own
#
# Options for 'up' (defaults in brackets):
#   --name N         rig name, [a-z0-9]{1,10}; netns N, interface wg-N [wgpeer]
#   --mode loopback|veth
#     loopback: wireguard-go runs in the root namespace (its UDP socket bound to
#               every address, 127.0.0.1 included) and only its tunnel interface
#               moves into the namespace; endpoint 127.0.0.1:PORT  [default]
#     veth:     wireguard-go runs inside the namespace, reached from the root
#               namespace over a veth pair; endpoint NS_SIDE_IP:PORT
#   --port P         UDP listen port [51820]
#   --veth-net IP    veth mode: /30 base, .1 root side, .2 namespace side
#                    [169.254.77.0]
#
# Printed by 'up' and 'info': PEER_PUBLIC_KEY, ENDPOINT, PEER_TUNNEL_ADDR (the
# echo target), CLIENT_PRIVATE_KEY and CLIENT_PUBLIC_KEY (a client key made for
# this peer), CLIENT_ADDR, NETNS, STATE_DIR. The keys are made fresh for each
# peer and live only as long as it does.
# State: /run/halvicor-wg-peer/N (keys, pid, wireguard-go log), mode 700.
set -euo pipefail

PROG=${0##*/}
NAME=wgpeer
MODE=loopback
PORT=51820
VETH_NET=169.254.77.0
PEER_ADDR=10.77.0.1/24
CLIENT_ADDR=10.77.0.2/32
CLIENT_PUB=""

die() { echo "$PROG: error: $*" >&2; exit 1; }
log() { echo "$PROG: $*" >&2; }

need_root() { [ "$(id -u)" -eq 0 ] || die "must run as root"; }
need_tools() {
  local t missing=()
  for t in ip ss wg wireguard-go; do command -v "$t" >/dev/null 2>&1 || missing+=("$t"); done
  [ ${#missing[@]} -eq 0 ] || die "missing: ${missing[*]} (scripts/install-deps installs wireguard-go wireguard-tools iproute2)"
  [ -c /dev/net/tun ] || die "/dev/net/tun not present"
}

is_ipv4() {
  local ip=$1 IFS=. a
  [[ $ip =~ ^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$ ]] || return 1
  for a in $ip; do [ "$((10#$a))" -le 255 ] || return 1; done
}
is_key() { [[ $1 =~ ^[A-Za-z0-9+/]{42}[AEIMQUYcgkosw048]=$ ]]; }

parse_opts() {
  while [ $# -gt 0 ]; do
    case $1 in
      --name) NAME=${2:?}; shift 2 ;;
      --mode) MODE=${2:?}; shift 2 ;;
      --port) PORT=${2:?}; shift 2 ;;
      --veth-net) VETH_NET=${2:?}; shift 2 ;;
      --client-pubkey) CLIENT_PUB=${2:?}; shift 2 ;;
      --client-addr) CLIENT_ADDR=${2:?}; shift 2 ;;
      -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
      *) die "unknown option: $1" ;;
    esac
  done
  [[ $NAME =~ ^[a-z0-9]{1,10}$ ]] || die "--name must match [a-z0-9]{1,10}"
  [[ $MODE == veth || $MODE == loopback ]] || die "--mode must be loopback or veth"
  if ! [[ $PORT =~ ^[0-9]{1,5}$ ]] || [ "$((10#$PORT))" -lt 1 ] || [ "$((10#$PORT))" -gt 65535 ]; then die "bad --port"; fi
  is_ipv4 "$VETH_NET" || die "bad --veth-net"
  [ -z "$CLIENT_PUB" ] || is_key "$CLIENT_PUB" || die "bad --client-pubkey"
  if ! [[ $CLIENT_ADDR =~ ^(.*)/32$ ]] || ! is_ipv4 "${BASH_REMATCH[1]}"; then die "bad --client-addr (want A.B.C.D/32)"; fi
  NS=$NAME
  IFACE=wg-$NAME
  VETH_ROOT=wgv-$NAME
  VETH_NS=wgp-$NAME
  STATE=/run/halvicor-wg-peer/$NAME
  local b=${VETH_NET%.*} l=${VETH_NET##*.}
  ROOT_IP=$b.$((l & ~3 | 1))
  NS_IP=$b.$((l & ~3 | 2))
}

ns_exists() { ip netns list 2>/dev/null | awk '{print $1}' | grep -qx "$1"; }

# true while PID is a running (non-zombie) process
alive() { [ -n "$(tr -d '\0' 2>/dev/null < "/proc/$1/cmdline")" ]; }

# The pid of our wireguard-go, if the pid file names a live one for IFACE.
live_pid() {
  local pid
  [ -f "$STATE/pid" ] || return 1
  pid=$(cat "$STATE/pid" 2>/dev/null) || return 1
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q "wireguard-go -f $IFACE " || return 1
  echo "$pid"
}

stop_pid() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do alive "$pid" || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  sleep 0.2
}

# Only this rig's own resources: several rigs come and go at once, so the
# shared parent folders (/run/halvicor-wg-peer, /var/run/wireguard) stay.
do_down() {
  local pid quiet=${1:-}
  if pid=$(live_pid); then
    stop_pid "$pid"
    [ -n "$quiet" ] || log "stopped wireguard-go pid $pid"
  fi
  # leftovers: UAPI socket, interface (loopback mode before the move), netns, veth
  rm -f "/var/run/wireguard/$IFACE.sock"
  if ip link show "$IFACE" >/dev/null 2>&1; then ip link del "$IFACE" 2>/dev/null || true; fi
  if ns_exists "$NS"; then ip netns del "$NS"; [ -n "$quiet" ] || log "deleted netns $NS"; fi
  if ip link show "$VETH_ROOT" >/dev/null 2>&1; then ip link del "$VETH_ROOT" 2>/dev/null || true; fi
  if ns_exists "$NS-cli"; then ip netns del "$NS-cli" || true; fi
  rm -rf "$STATE"
}

do_up() {
  if live_pid >/dev/null && ns_exists "$NS" && [ -f "$STATE/info" ]; then
    log "already up (pid $(live_pid)); showing its settings (run 'down' first to change them)"
    cat "$STATE/info"; return 0
  fi
  # stale or partial state from an earlier run
  do_down quiet

  if [ "$MODE" = loopback ]; then
    if ss -Hlun "sport = :$PORT" 2>/dev/null | grep -q .; then die "UDP port $PORT already in use"; fi
  else
    if ip -4 -o addr show | grep -qw "inet $ROOT_IP"; then die "$ROOT_IP already on an interface; pick another --veth-net"; fi
  fi

  trap 'rc=$?; trap - EXIT; if [ $rc -ne 0 ]; then log "up failed (exit $rc), cleaning up"; do_down quiet; fi; exit $rc' EXIT
  umask 077
  mkdir -p "$STATE"
  local peer_priv peer_pub client_priv client_pub
  peer_priv=$(wg genkey)
  peer_pub=$(wg pubkey <<<"$peer_priv")
  printf '%s\n' "$peer_priv" > "$STATE/peer.key"
  client_priv=$(wg genkey)
  client_pub=$(wg pubkey <<<"$client_priv")

  ip netns add "$NS"
  ip -n "$NS" link set lo up

  local endpoint
  if [ "$MODE" = veth ]; then
    ip link add "$VETH_ROOT" type veth peer name "$VETH_NS"
    ip link set "$VETH_NS" netns "$NS"
    ip addr add "$ROOT_IP/30" dev "$VETH_ROOT"
    ip link set "$VETH_ROOT" up
    ip -n "$NS" addr add "$NS_IP/30" dev "$VETH_NS"
    ip -n "$NS" link set "$VETH_NS" up
    endpoint=$NS_IP:$PORT
    setsid ip netns exec "$NS" env LOG_LEVEL=verbose wireguard-go -f "$IFACE" \
      </dev/null >"$STATE/wireguard-go.log" 2>&1 &
  else
    endpoint=127.0.0.1:$PORT
    setsid env LOG_LEVEL=verbose wireguard-go -f "$IFACE" \
      </dev/null >"$STATE/wireguard-go.log" 2>&1 &
  fi
  echo $! > "$STATE/pid"

  # Up to 30 s each: wireguard-go starts in a fraction of a second, many more on a busy machine.
  for _ in $(seq 300); do [ -S "/var/run/wireguard/$IFACE.sock" ] && break; sleep 0.1; done
  live_pid >/dev/null || { cat "$STATE/wireguard-go.log" >&2; die "wireguard-go did not start"; }
  [ -S "/var/run/wireguard/$IFACE.sock" ] || die "no UAPI socket /var/run/wireguard/$IFACE.sock"
  # loopback: the UDP socket stays in the root namespace, the tunnel moves
  [ "$MODE" = veth ] || ip link set "$IFACE" netns "$NS"

  wg set "$IFACE" private-key "$STATE/peer.key" listen-port "$PORT" peer "$client_pub" allowed-ips "$CLIENT_ADDR"
  ip -n "$NS" addr add "$PEER_ADDR" dev "$IFACE"
  ip -n "$NS" link set "$IFACE" up
  ip -n "$NS" route replace "$CLIENT_ADDR" dev "$IFACE"
  local listening=""
  for _ in $(seq 300); do
    if [ "$MODE" = veth ]; then
      ip netns exec "$NS" ss -Hlun "sport = :$PORT" | grep -q . && listening=1
    else
      ss -Hlun "sport = :$PORT" | grep -q . && listening=1
    fi
    [ -z "$listening" ] || break
    sleep 0.1
  done
  [ -n "$listening" ] || die "wireguard-go is not listening on UDP port $PORT"
  trap - EXIT

  {
    echo "# wg-peer $NAME up (mode $MODE, wireguard-go pid $(cat "$STATE/pid"), netns $NS, iface $IFACE)"
    echo "PEER_PUBLIC_KEY=$peer_pub"
    echo "ENDPOINT=$endpoint"
    echo "PEER_TUNNEL_ADDR=${PEER_ADDR%/*}"
    echo "CLIENT_PRIVATE_KEY=$client_priv"
    echo "CLIENT_PUBLIC_KEY=$client_pub"
    echo "CLIENT_ADDR=$CLIENT_ADDR"
    echo "NETNS=$NS"
    echo "STATE_DIR=$STATE"
  } > "$STATE/info"
  cat "$STATE/info"
}

info_value() { sed -n "s/^$1=//p" "$STATE/info"; }

do_status() {
  if ! live_pid >/dev/null; then echo "wg-peer $NAME: down"; return 3; fi
  echo "wg-peer $NAME: up (pid $(live_pid), netns $NS)"
  wg show "$IFACE"
  ip -n "$NS" -br addr show
}

do_add_client() {
  live_pid >/dev/null || die "peer $NAME is not up"
  [ -n "$CLIENT_PUB" ] || die "add-client needs --client-pubkey"
  wg set "$IFACE" peer "$CLIENT_PUB" allowed-ips "$CLIENT_ADDR"
  ip -n "$NS" route replace "$CLIENT_ADDR" dev "$IFACE"
}

# Throw-away client: wireguard-go started in the root namespace (so its UDP
# socket is a root-namespace socket, like the program's), its tunnel moved into
# the namespace N-cli, and ping run there.
do_selftest() {
  live_pid >/dev/null || die "peer $NAME is not up"
  local cns=$NS-cli cif=wgc-$NAME rc=0 target
  target=$(info_value PEER_TUNNEL_ADDR)
  if ns_exists "$cns"; then ip netns del "$cns"; fi
  ip netns add "$cns"
  ip -n "$cns" link set lo up
  umask 077
  info_value CLIENT_PRIVATE_KEY > "$STATE/cli.key"
  setsid wireguard-go -f "$cif" </dev/null >"$STATE/selftest-client.log" 2>&1 &
  SELFTEST_CPID=$! SELFTEST_CIF=$cif SELFTEST_CNS=$cns
  trap 'rc=$?; trap - EXIT; selftest_cleanup; exit $rc' EXIT
  for _ in $(seq 50); do [ -S "/var/run/wireguard/$cif.sock" ] && break; sleep 0.1; done
  ip link set "$cif" netns "$cns"
  wg set "$cif" private-key "$STATE/cli.key" peer "$(info_value PEER_PUBLIC_KEY)" allowed-ips 0.0.0.0/0 \
    endpoint "$(info_value ENDPOINT)"
  ip -n "$cns" addr add "$(info_value CLIENT_ADDR)" dev "$cif"
  ip -n "$cns" link set "$cif" up
  # the only route in that namespace: the ping can go nowhere but the tunnel
  ip -n "$cns" route add default dev "$cif"
  sleep 1.2   # wireguard-go notices the link going up by polling once a second
  if ip netns exec "$cns" ping -c 3 -i 0.3 -W 2 "$target"; then echo "selftest: echo $target OK"
  else echo "selftest: echo $target FAILED"; rc=1; fi
  wg show "$cif"
  return $rc
}

selftest_cleanup() {
  alive "$SELFTEST_CPID" && stop_pid "$SELFTEST_CPID"
  rm -f "/var/run/wireguard/$SELFTEST_CIF.sock" "$STATE/cli.key"
  ip link del "$SELFTEST_CIF" 2>/dev/null || true
  if ns_exists "$SELFTEST_CNS"; then ip netns del "$SELFTEST_CNS"; fi
}

cmd=${1:-}
[ $# -eq 0 ] || shift
case $cmd in
  up) need_root; parse_opts "$@"; need_tools; do_up ;;
  down) need_root; parse_opts "$@"; do_down ;;
  status) need_root; parse_opts "$@"; do_status ;;
  info) need_root; parse_opts "$@"; [ -f "$STATE/info" ] || die "$NAME is not up"; cat "$STATE/info" ;;
  add-client) need_root; parse_opts "$@"; need_tools; do_add_client ;;
  selftest) need_root; parse_opts "$@"; need_tools; do_selftest ;;
  -h|--help|help) parse_opts --help ;;
  *) echo "usage: $PROG {up|down|status|info|add-client|selftest} [options]  (see --help)" >&2; exit 2 ;;
esac

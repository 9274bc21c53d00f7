#!/bin/bash
# A real NetworkManager for the tests, confined to a network namespace of its own, on a private D-Bus
# "system" bus, with every file it writes under $BASE, and a DHCP server (dnsmasq) in a peer namespace
# at the other end of a veth pair (198.51.100.0/24). Nothing of the host's network is touched.
#
#   nmfixture.sh up     # start everything; on failure stop what was started
#   nmfixture.sh down   # stop what "up" started (by the pids it recorded) and delete the namespaces
#
# Settings (environment): BASE NS PEER (required), IF (nm0), PEER_IF (peer0),
# WITH_NM (1; 0 gives the bus without NetworkManager).
# Needs root, iproute2, util-linux (unshare), dbus-daemon, network-manager, dnsmasq-base, polkitd.
set -euo pipefail

: "${BASE:?}" "${NS:?}" "${PEER:?}"
IF=${IF:-nm0}
PEER_IF=${PEER_IF:-peer0}
WITH_NM=${WITH_NM:-1}
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$BASE/dbus/system_bus_socket"

ms() { echo $(($(date +%s%N) / 1000000)); }
log() { printf '%s\n' "$*" >&2; }
wait_for() { # wait_for TIMEOUT_MS cmd...
  local deadline=$(($(ms) + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ "$(ms)" -ge $deadline ] && return 1
    sleep 0.02
  done
}

stop_pid() { # stop_pid FILE EXPECTED_COMM: one pid we recorded, nothing else
  local f=$1 comm=$2 p
  [ -s "$f" ] || return 0
  p=$(cat "$f")
  if [ "$(ps -o comm= -p "$p" 2>/dev/null)" = "$comm" ]; then
    kill "$p" 2>/dev/null || true
    for _ in $(seq 100); do
      # Gone, or a zombie nobody reaps (the process that started it has ended).
      case $(ps -o stat= -p "$p" 2>/dev/null) in "" | Z*) break ;; esac
      sleep 0.02
    done
    case $(ps -o stat= -p "$p" 2>/dev/null) in "" | Z*) ;; *) kill -9 "$p" 2>/dev/null || true ;; esac
  fi
  rm -f "$f"
}

down() {
  stop_pid "$BASE/pids/nm" NetworkManager
  stop_pid "$BASE/pids/dnsmasq" dnsmasq
  stop_pid "$BASE/pids/polkitd" polkitd
  stop_pid "$BASE/pids/dbus" dbus-daemon
  local n p
  for n in "$NS" "$PEER"; do
    for p in $(ip netns pids "$n" 2>/dev/null); do kill "$p" 2>/dev/null || true; done
  done
  # Deleting the namespace also destroys the veth pair.
  ip netns del "$NS" 2>/dev/null || true
  ip netns del "$PEER" 2>/dev/null || true
  rm -rf "$BASE"
}

up() {
  for n in "$NS" "$PEER"; do
    [ -e "/run/netns/$n" ] && { log "netns $n already exists"; exit 1; }
  done
  trap 'rc=$?; [ $rc = 0 ] || { tail -20 "$BASE/nm/nm.log" >&2 2>/dev/null; down; }' EXIT
  rm -rf "$BASE"
  mkdir -p "$BASE"/{dbus,pids,nm/conf.d,nm/sysconf.d,nm/system-connections,nm/run,nm/lib}
  # The socket must be reachable for an unprivileged client.
  chmod 755 "$BASE" "$BASE/dbus"

  ip netns add "$NS"
  ip netns add "$PEER"
  ip -n "$NS" link add "$IF" type veth peer name "$PEER_IF" netns "$PEER"
  ip -n "$NS" link set lo up
  ip -n "$PEER" link set lo up
  ip -n "$PEER" addr add 198.51.100.1/24 dev "$PEER_IF"
  ip -n "$PEER" link set "$PEER_IF" up

  # The system bus's policy (with NetworkManager's and polkit's rules), on a socket of our own.
  cat >"$BASE/dbus/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <auth>EXTERNAL</auth>
  <listen>unix:path=$BASE/dbus/system_bus_socket</listen>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Introspectable"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus.Properties"/>
  </policy>
  <includedir>/usr/share/dbus-1/system.d</includedir>
</busconfig>
CONF
  ip netns exec "$NS" dbus-daemon --config-file="$BASE/dbus/system-bus.conf" --nofork --nopidfile \
    >"$BASE/dbus/dbus.log" 2>&1 &
  echo $! >"$BASE/pids/dbus"
  wait_for 5000 test -S "$BASE/dbus/system_bus_socket" || { log "dbus-daemon did not start"; exit 1; }
  [ "$WITH_NM" = 1 ] || return 0

  # polkitd starts as root and drops to its own user.
  ip netns exec "$NS" /usr/lib/polkit-1/polkitd --no-debug >"$BASE/polkitd.log" 2>&1 &
  echo $! >"$BASE/pids/polkitd"
  wait_for 10000 sh -c 'dbus-send --system --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 | grep -q true' ||
    { log "polkitd did not start"; exit 1; }

  cat >"$BASE/nm/NetworkManager.conf" <<CONF
[main]
plugins=keyfile
dns=none
rc-manager=unmanaged
systemd-resolved=false
no-auto-default=*
hostname-mode=none
auth-polkit=true

[keyfile]
path=$BASE/nm/system-connections

[connectivity]
enabled=false
CONF
  # NetworkManager writes under /run/NetworkManager and /var/lib/NetworkManager whatever it is told:
  # both are bound to $BASE in a mount namespace of its own. /sys read-only there, so it does not
  # wait for udev (none here) before it manages a link.
  ip netns exec "$NS" unshare --mount --uts --propagation private sh -c "
      mount -n --bind '$BASE/nm/run' /run &&
      mount -n --bind '$BASE/nm/lib' /var/lib/NetworkManager &&
      mount -n -o remount,bind,ro /sys &&
      exec NetworkManager --debug --log-level=INFO \
        --config='$BASE/nm/NetworkManager.conf' --config-dir='$BASE/nm/conf.d' \
        --system-config-dir='$BASE/nm/sysconf.d' \
        --intern-config='$BASE/nm/NetworkManager-intern.conf' \
        --state-file='$BASE/nm/NetworkManager.state' --pid-file='$BASE/nm/NetworkManager.pid'
    " >"$BASE/nm/nm.log" 2>&1 &
  local nmpid=$!
  echo $nmpid >"$BASE/pids/nm"
  local deadline=$(($(ms) + 20000))
  until ip netns exec "$NS" nmcli -t -f STARTUP general 2>/dev/null | grep -qx started; do
    kill -0 $nmpid 2>/dev/null || { log "NetworkManager exited"; exit 1; }
    [ "$(ms)" -lt $deadline ] || { log "NetworkManager did not start"; exit 1; }
    sleep 0.02
  done

  ip netns exec "$PEER" dnsmasq --no-daemon --conf-file=/dev/null --port=0 \
    --interface="$PEER_IF" --bind-interfaces --no-ping \
    --dhcp-range=198.51.100.50,198.51.100.60,255.255.255.0,5m \
    --dhcp-option=option:router,198.51.100.1 --dhcp-option=option:dns-server,198.51.100.53 \
    --dhcp-leasefile="$BASE/dnsmasq.leases" --pid-file="$BASE/dnsmasq.pid" \
    >"$BASE/dnsmasq.log" 2>&1 &
  echo $! >"$BASE/pids/dnsmasq"
  wait_for 5000 sh -c 'ip netns exec "$0" ss -Hlun "sport = :67" | grep -q .' "$PEER" ||
    { log "dnsmasq did not start"; exit 1; }
}

case ${1:-} in
  up) up ;;
  down) down ;;
  *)
    echo "usage: $0 up|down" >&2
    exit 2
    ;;
esac

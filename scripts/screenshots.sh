#!/usr/bin/env bash
# Renders the README's screenshots: starts the program on a virtual screen (Xvfb, 1280 x 720) in a
# working directory seeded with docs/screenshots/seed.sql, and saves each of the six tabs into
# docs/screenshots/ (home, terminal, networktest, tools, config, about .png).
#   screenshots.sh [stage folder]     (default: build/stage; build the stage target first)
# The program runs in network and mount namespaces of its own, where its one network card is one end
# of a veth pair on a documentation address and the resolver is one of the same range: no address of this machine
# shows in the pictures. Needs root, or unprivileged user namespaces.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stage=${1:-$root/build/stage}
out=$root/docs/screenshots
[ -x "$stage/varnek" ] || { echo "screenshots: $stage/varnek is missing: build the stage target first" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
work=$tmp/work
mkdir -p "$work/database" "$tmp/run" "$tmp/state" "$tmp/home"
chmod 700 "$tmp/run"
"$root/scripts/refresh-workdir.sh" "$stage" "$work"
sqlite3 "$work/database/database.db" <"$out/seed.sql"
echo "nameserver 198.51.100.53" >"$tmp/resolv.conf"

cat >"$tmp/inside.sh" <<INSIDE
set -euo pipefail
mount --bind "$tmp/resolv.conf" /etc/resolv.conf
ip link set lo up
# One card, eth0; the other end of its pair goes into a namespace of its own, out of the card list.
unshare --net sleep 600 &
far=\$!
ip link add eth0 type veth peer name far0
ip link set far0 netns "\$far"
ip addr add 198.51.100.20/24 dev eth0
ip link set eth0 up
ip route add default via 198.51.100.1 dev eth0
cd "$work"
export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_STATE_HOME="$tmp/state"
"$stage/varnek" >"$tmp/program.log" 2>&1 &
pid=\$!
for _ in \$(seq 100); do
  grep -qE '缺少表格创建完成|表都全部存在' "$tmp/program.log" && break
  sleep 0.1
done
# The tabs' places on the 1280 x 720 window.
for tab in home:70 terminal:210 networktest:352 tools:485 config:600 about:706; do
  xdotool mousemove "\${tab#*:}" 52 click 1
  sleep 1.5
  import -silent -window root "$out/\${tab%%:*}.png"
  echo "saved $out/\${tab%%:*}.png"
done
kill "\$pid" "\$far"
INSIDE

if [ "$(id -u)" -eq 0 ]; then
  namespaces=(unshare --net --mount)
else
  namespaces=(unshare --map-root-user --net --mount)
fi
xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" "${namespaces[@]}" bash "$tmp/inside.sh"

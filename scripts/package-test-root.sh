#!/usr/bin/env bash
# The checks of the package test, run by mmdebstrap as a customize hook on a clean Debian 12 root
# (its /proc, /sys and /dev mounted) with the packages from $TILLORA_NEW and, for the upgrade,
# $TILLORA_PREVIOUS. The root shares this machine's network, so Chromium here drives the
# installed till's serve mode.   package-test-root.sh ROOT
set -euo pipefail
root=$1
version=$TILLORA_VERSION
project=$(cd "$(dirname "$0")/.." && pwd)
in_root() { chroot "$root" "$@"; }
# Installs the .debs of a folder under the root's /tmp. --reinstall: two builds of one version
# still go through dpkg's whole upgrade (old prerm, new preinst, unpack, new postinst).
apt_install() {
  local debs
  debs=$(cd "$root" && printf '/%s ' tmp/"$1"/*.deb)
  # shellcheck disable=SC2086
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall \
    -o Dpkg::Options::=--force-confold $debs >"$root/tmp/apt.log" 2>&1 ||
    { cat "$root/tmp/apt.log"; return 1; }
}
fail() {
  echo "package-test: $*" >&2
  exit 1
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Every path of the root but the ones apt, dpkg, logs and users' homes change by design.
file_list() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run \
    -o -path ./tmp -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt \
    -o -path ./var/lib/dpkg -o -path ./home -o -path ./root \) -prune -o -print | sort)
}

mkdir -p "$root/tmp/new" "$root/tmp/previous"
cp "$TILLORA_NEW"/tillora-pos_"$version"_*.deb "$TILLORA_NEW"/tillora-hq_"$version"_*.deb "$root/tmp/new/"
in_root useradd --create-home --shell /bin/sh cashier
cashier_home=/home/cashier
till_db=$cashier_home/.local/share/com.tillora.pos/tillora-pos.db

# Started as `chroot … &` (each step execs the next), never through a function, so that $! is the
# server's own process and stopping it leaves nothing running in the root.
hq_pid=
till_pid=
stop_servers() {
  for pid in $till_pid $hq_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  till_pid= hq_pid=
}
trap stop_servers EXIT

# Settings the way an administrator writes them: the demo seed with a password of the shop's own,
# and the till's serve origin allowed by CORS.
hq_port=$(free_port)
till_port=$(free_port)
password=package-test-7391
configure_hq() {
  cat >>"$root/etc/default/tillora-hq" <<SETTINGS
TILLORA_HQ_PORT=$hq_port
TILLORA_HQ_SEED=demo
TILLORA_HQ_DEMO_PASSWORD=$password
TILLORA_HQ_ALLOW_ORIGIN=http://127.0.0.1:$till_port
SETTINGS
}

# hq started as its unit starts it: the unit's command, settings file, umask and state folder,
# as a user of its own with no groups and no capabilities (systemd's DynamicUser).
start_hq_as_the_unit() {
  local unit=$root/lib/systemd/system/tillora-hq.service
  local command umask state settings
  command=$(sed -n 's/^ExecStart=//p' "$unit")
  umask=$(sed -n 's/^UMask=//p' "$unit")
  state=$(sed -n 's/^StateDirectory=//p' "$unit")
  settings=$(sed -n 's/^EnvironmentFile=-\{0,1\}//p' "$unit")
  [[ -n $command && -n $umask && -n $state && -n $settings ]] || fail "the unit lacks a setting"
  mkdir -p "$root/var/lib/private/$state"
  # systemd lets the service through the root-only /var/lib/private inside the service's own
  # mount namespace; started without one, the folder must be passable (not listable) instead.
  chmod 0711 "$root/var/lib/private"
  chown 61184:61184 "$root/var/lib/private/$state"
  ln -sfn "private/$state" "$root/var/lib/$state"
  chroot "$root" setpriv --reuid=61184 --regid=61184 --clear-groups --inh-caps=-all --bounding-set=-all \
    env -i PATH=/usr/bin:/bin STATE_DIRECTORY="/var/lib/$state" \
    sh -c "set -a; . $settings; set +a; umask $umask; exec $command" >"$root/tmp/hq.log" 2>&1 &
  hq_pid=$!
  for _ in $(seq 600); do
    grep -q "tillora-hq listening on http://127.0.0.1:$hq_port" "$root/tmp/hq.log" && return 0
    kill -0 "$hq_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$root/tmp/hq.log"
  fail "hq did not start as its unit starts it"
}

# The till in serve mode as the cashier, signed in by Chromium through it; with an offline
# reference, until that queued sale is uploaded.
till_signs_in() {
  : >"$root/tmp/till.log"
  chroot "$root" setpriv --reuid=cashier --regid=cashier --init-groups \
    env -i PATH=/usr/bin:/bin HOME=$cashier_home DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    tillora-pos --serve --port "$till_port" --server "http://127.0.0.1:$hq_port" \
    >"$root/tmp/till.log" 2>&1 &
  till_pid=$!
  local address=
  for _ in $(seq 600); do
    address=$(sed -n 's/^Tillora POS serving at \(http[^ ]*\)$/\1/p' "$root/tmp/till.log")
    [[ -n $address ]] && break
    kill -0 "$till_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -n $address ]] || { cat "$root/tmp/till.log"; fail "the till did not start in serve mode"; }
  (cd "$project" && node scripts/package-sign-in.mjs "$address" cashier@tillora.test "$password" "$@")
}

till_sql() { in_root setpriv --reuid=cashier --regid=cashier --init-groups sqlite3 "$till_db" "$1"; }
hq_sql() { sqlite3 "$root/var/lib/private/tillora-hq/hq.db" "$1"; }

echo "==> install, then purge: the dependencies stay, and what is left is the baseline"
apt_install new
in_root apt-get purge -y -q tillora-pos tillora-hq >/dev/null
before=$(file_list)

if [[ -n ${TILLORA_PREVIOUS:-} ]]; then
  echo "==> the previous packages, a queued sale, then the upgrade"
  cp "$TILLORA_PREVIOUS"/tillora-pos_*.deb "$TILLORA_PREVIOUS"/tillora-hq_*.deb "$root/tmp/previous/"
  apt_install previous
  configure_hq
  start_hq_as_the_unit
  till_signs_in
  stop_servers
  queued=OFF-20261217-4711
  till_sql "INSERT INTO pending_sales (offline_ref, customer_name, items, payments, subtotal,
      grand_total, synced, sync_failed, created_at) VALUES ('$queued', 'Walk-in Customer',
      '[{\"product_id\":1,\"name\":\"Toor Dal 1 kg\",\"qty\":2,\"unit_price\":120,\"tax_rate\":0,\"subtotal\":240}]',
      '[{\"mode\":\"cash\",\"amount\":240}]', 240, 240, 0, 0, '2026-12-17T09:00:00.000Z')"
  apt_install new
  for pkg in tillora-pos tillora-hq; do
    [[ $(in_root md5sum "/usr/bin/$pkg" | cut -d' ' -f1) == \
      $(dpkg-deb --fsys-tarfile "$root"/tmp/new/${pkg}_*.deb | tar -xO "./usr/bin/$pkg" | md5sum | cut -d' ' -f1) ]] ||
      fail "$pkg was not upgraded to the new build"
  done
  [[ $(till_sql "SELECT count(*) FROM pending_sales WHERE offline_ref = '$queued' AND synced = 0") == 1 ]] ||
    fail "the queued sale did not outlive the upgrade"
else
  echo "==> install"
  apt_install new
  configure_hq
fi

echo "==> what the packages install"
[[ $(in_root tillora-pos --version) == "Tillora POS $version" ]] || fail "tillora-pos --version"
for path in /usr/bin/tillora-pos /usr/share/applications/com.tillora.pos.desktop \
  /usr/share/metainfo/com.tillora.pos.metainfo.xml /usr/share/man/man1/tillora-pos.1.gz \
  /usr/share/icons/hicolor/48x48/apps/com.tillora.pos.png \
  /usr/share/icons/hicolor/256x256/apps/com.tillora.pos.png \
  /usr/share/tillora-pos/com.tillora.pos-kiosk.desktop /usr/share/doc/tillora-pos/copyright; do
  in_root dpkg -L tillora-pos | grep -qx "$path" || fail "tillora-pos lacks $path"
done
for path in /usr/bin/tillora-hq /usr/share/man/man1/tillora-hq.1.gz \
  /lib/systemd/system/tillora-hq.service /etc/default/tillora-hq \
  /usr/share/doc/tillora-hq/copyright; do
  in_root dpkg -L tillora-hq | grep -qx "$path" || fail "tillora-hq lacks $path"
done
[[ -L $root/etc/systemd/system/multi-user.target.wants/tillora-hq.service ]] ||
  fail "the service is not enabled"

echo "==> the service's exposure"
in_root systemd-analyze verify --man=no /lib/systemd/system/tillora-hq.service
exposure=$(in_root systemd-analyze security --offline=true --no-pager \
  /lib/systemd/system/tillora-hq.service | sed -n 's/.*Overall exposure level for tillora-hq.service: \([0-9.]*\).*/\1/p')
echo "systemd-analyze security: $exposure"
awk -v score="$exposure" 'BEGIN { exit !(score != "" && score <= 2.0) }' ||
  fail "the service's exposure is $exposure, above 2.0"

echo "==> hq as its unit starts it, and the till signing in against it"
start_hq_as_the_unit
[[ $(curl -s -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' \
  -d "{\"email\":\"cashier@tillora.test\",\"password\":\"$password\"}" \
  "http://127.0.0.1:$hq_port/api/v1/auth/login") == 200 ]] || fail "hq refused the sign-in"
if [[ -n ${TILLORA_PREVIOUS:-} ]]; then
  till_signs_in "$queued"
  [[ $(hq_sql "SELECT count(*) FROM orders WHERE offline_ref = '$queued'") == 1 ]] ||
    fail "hq has no order for the queued sale"
else
  till_signs_in
fi
[[ $(stat -c %a "$root/var/lib/private/tillora-hq/hq.db") == 600 ]] || fail "hq.db is readable by others"
stop_servers

echo "==> purge leaves nothing behind"
in_root apt-get purge -y -q tillora-pos tillora-hq >/dev/null
left=$(comm -13 <(echo "$before") <(file_list))
[[ -z $left ]] || fail "purge left: $left"
echo "package-test: the clean root passed"

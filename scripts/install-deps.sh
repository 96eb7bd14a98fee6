#!/usr/bin/env bash
# Installs the Debian and npm packages the build, the till and the tests need.
# Idempotent: installs only what is missing, runs `apt-get update` at most once per call.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  build-essential cmake pkg-config ninja-build
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libsqlite3-dev sqlite3
  nlohmann-json3-dev libbrotli-dev libcpp-httplib-dev libcli11-dev
  libsodium-dev libsecret-1-dev zlib1g-dev
  libqrencode-dev fonts-lohit-deva fonts-lohit-taml
  libgtest-dev libgmock-dev
  clang-format clang-tidy
  xvfb xauth dbus dbus-x11 gnome-keyring libx11-dev libxtst-dev
  chromium
  fonts-dejavu-core fonts-noto-color-emoji
  poppler-utils
)

missing=()
for pkg in "${debian_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

# The machine image ships Node.js with its own npm; Debian's are the fallback.
command -v npm >/dev/null || missing+=(nodejs npm)

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing Debian packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  echo "installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages come from the committed lockfile; skip when it is unchanged since the last install.
stamp=node_modules/.package-lock.json
if [[ ! -f $stamp || package-lock.json -nt $stamp ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi

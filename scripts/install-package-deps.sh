#!/usr/bin/env bash
# Installs the Debian packages that building, checking and install-testing the project's own
# Debian packages needs; kept apart from install-deps.sh so `make test` stays lean.
set -euo pipefail

debian_packages=(
  debhelper dpkg-dev fakeroot
  lintian desktop-file-utils appstream systemd
  mmdebstrap
)

missing=()
for pkg in "${debian_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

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

#!/usr/bin/env bash
# Runs a command under a private session bus with an unlocked, empty GNOME keyring in a throwaway
# home, so tests use a real Secret Service without touching the user's own. When the bus or the
# keyring cannot be started the command still runs, with TILLORA_NO_KEYRING saying why (and no
# bus to reach, so nothing falls back to a bus of its own starting).
set -uo pipefail
no_bus=unix:path=/nonexistent/tillora-no-bus

if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  DBUS_SESSION_BUS_ADDRESS=$no_bus \
    TILLORA_NO_KEYRING="dbus-run-session or gnome-keyring-daemon is not installed" "$@"
  exit
fi

if ! dbus-run-session -- true 2>/dev/null; then
  DBUS_SESSION_BUS_ADDRESS=$no_bus \
    TILLORA_NO_KEYRING="a private session bus cannot start (dbus-run-session failed)" "$@"
  exit
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME=$home XDG_RUNTIME_DIR=$home/run XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config \
  XDG_CACHE_HOME=$home/cache

# The keyring reads the login password from standard input: an empty line creates and unlocks
# an empty-password login keyring, which becomes the default collection. It takes its bus name
# a moment after it starts; the command runs once it has, and the daemon is stopped by that
# name's process id when the command ends, so none outlives the run.
# shellcheck disable=SC2016
dbus-run-session -- bash -c '
  bus() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
      "org.freedesktop.DBus.$1" string:org.freedesktop.secrets 2>/dev/null
  }
  if printf "\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
    for _ in $(seq 300); do
      [[ $(bus NameHasOwner) == *true* ]] && break
      sleep 0.1
    done
  fi
  [[ $(bus NameHasOwner) == *true* ]] ||
    export TILLORA_NO_KEYRING="gnome-keyring-daemon did not take its bus name"
  "$@"
  status=$?
  [[ $(bus GetConnectionUnixProcessID) =~ ([0-9]+) ]] && kill "${BASH_REMATCH[1]}"
  exit "$status"' bash "$@"

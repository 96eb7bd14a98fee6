#!/usr/bin/env bash
# Proves the packages `make package` built on a clean Debian 12: mmdebstrap makes a root from
# the mirror apt uses here, and scripts/package-test-root.sh installs, runs, upgrades and purges
# the packages there. Runs as root.
#
# The upgrade starts from the packages of the newest earlier commit that has packaging, built
# once and kept in $PACKAGE_CACHE (PREVIOUS_COMMIT names another commit, PREVIOUS_PACKAGES a
# folder of .debs to use as they are).
set -euo pipefail
# A failed earlier build inside $(…) must stop the test, not leave it without packages.
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
scripts/install-package-deps.sh
if [[ $(id -u) -ne 0 ]]; then
  echo "package-test runs as root: mmdebstrap and chroot need it" >&2
  exit 1
fi
started=$SECONDS
out=$PWD/${PACKAGE_DIR:-build-package}
version=$(dpkg-parsechangelog -S Version)

previous_packages() {
  if [[ -n ${PREVIOUS_PACKAGES:-} ]]; then
    echo "$PREVIOUS_PACKAGES"
    return
  fi
  local commit=${PREVIOUS_COMMIT:-}
  if [[ -z $commit ]]; then
    for candidate in $(git rev-list --skip=1 HEAD); do
      if git cat-file -e "$candidate:debian/control" 2>/dev/null; then
        commit=$candidate
        break
      fi
    done
  fi
  [[ -n $commit ]] || return 0
  commit=$(git rev-parse "$commit")
  local cache=${PACKAGE_CACHE:-/var/cache/tillora-package-test}/$commit
  if ! compgen -G "$cache/*.deb" >/dev/null; then
    echo "==> building the packages of $commit for the upgrade" >&2
    local tree
    tree=$(mktemp -d)
    git worktree add --detach "$tree/src" "$commit" >&2
    if cmp -s package-lock.json "$tree/src/package-lock.json"; then
      # Shared, never installed into: `npm ci` there would empty this tree's node_modules through
      # the link.
      ln -s "$PWD/node_modules" "$tree/src/node_modules"
    else
      (cd "$tree/src" && npm ci --no-audit --no-fund --loglevel=error >&2)
    fi
    (cd "$tree/src" && PACKAGE_DIR=out scripts/package.sh >&2)
    mkdir -p "$cache"
    cp "$tree"/src/out/tillora-pos_*.deb "$tree"/src/out/tillora-hq_*.deb "$cache/"
    git worktree remove --force "$tree/src"
    rm -rf "$tree"
  fi
  echo "$cache"
}

previous=$(previous_packages)
if [[ -z $previous ]]; then
  echo "upgrade: no earlier commit has packaging, so there is nothing to upgrade from" >&2
fi

sources=/etc/apt/sources.list.d/debian.sources
[[ -f $sources ]] || sources=/etc/apt/sources.list
echo "==> clean Debian 12 root from $sources"
export TILLORA_VERSION=$version TILLORA_NEW=$out TILLORA_PREVIOUS=$previous
mmdebstrap --quiet --mode=root --variant=apt --include=passwd,systemd,sqlite3,curl \
  --customize-hook="$PWD/scripts/package-test-root.sh \"\$1\"" \
  bookworm /dev/null "$sources"
echo "package-test: passed in $((SECONDS - started)) s"

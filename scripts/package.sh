#!/usr/bin/env bash
# Builds the Debian packages of the till and of hq with debhelper, from a copy of the source tree
# so that dpkg-buildpackage's output and its build folder stay under build-package/, and checks
# them: lintian with no error and no warning, desktop-file-validate and appstreamcli on the files
# they install.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-package-deps.sh
out=$PWD/${PACKAGE_DIR:-build-package}

project_version=$(sed -n 's/^project(tillora VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
package_version=$(dpkg-parsechangelog -S Version)
if [[ $project_version != "$package_version" ]]; then
  echo "debian/changelog is at $package_version but the project at $project_version:" \
    "add a changelog entry for $project_version" >&2
  exit 1
fi

# The files git knows (committed or new, not ignored), as they are in the working tree.
rm -rf "$out" && mkdir -p "$out/src"
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$out/src"
# The interface build takes its tools from the installed node_modules (`npm ci` in deps).
# -n: a tree whose node_modules is itself such a link (the package test's earlier build) copied it.
ln -sfn "$PWD/node_modules" "$out/src/node_modules"

echo "==> dpkg-buildpackage"
(cd "$out/src" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -b -us -uc)
rm -rf "$out/src"

changes="$out/tillora_${package_version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes"
echo "==> lintian"
lintian --fail-on error,warning --info "$changes"

echo "==> desktop-file-validate, appstreamcli"
files="$out/files"
mkdir -p "$files"
dpkg-deb -x "$out/tillora-pos_${package_version}_"*.deb "$files"
desktop-file-validate "$files/usr/share/applications/com.tillora.pos.desktop" \
  "$files/usr/share/tillora-pos/com.tillora.pos-kiosk.desktop"
appstreamcli validate --no-net "$files/usr/share/metainfo/com.tillora.pos.metainfo.xml"
rm -rf "$files"

ls -1 "$out"/*.deb

#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12; quiet and quick when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libsodium-dev libcurl4-openssl-dev libarchive-dev libbrotli-dev brotli
  libboost-dev libboost-system-dev libsqlite3-dev libssl-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev
  nodejs npm
  xvfb xauth dbus dbus-x11 at-spi2-core chromium minisign wrk
  webkit2gtk-driver xdotool fonts-noto-color-emoji
  debhelper lintian desktop-file-utils appstream librsvg2-bin help2man x11-utils
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  # nodejs/npm may come from outside Debian (node 20 + npm 11 here); accept any working install.
  if [[ $p == nodejs || $p == npm ]] && command -v "${p/nodejs/node}" >/dev/null 2>&1; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing system packages: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
stamp=node_modules/.vorn-ci-stamp
if [[ ! -f $stamp || package-lock.json -nt $stamp || package.json -nt $stamp ]]; then
  echo "Installing npm packages (npm ci)"
  npm ci --no-audit --no-fund --loglevel=error
  touch "$stamp"
fi

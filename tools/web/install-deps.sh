#!/usr/bin/env bash
# Installs the Debian packages the web build needs (build) or its browser tests (test).
# Quick when everything is there: apt runs only for packages that are missing.
set -euo pipefail
packages=(emscripten dpkg-dev ninja-build rsync)
[[ "${1:-build}" == test ]] && packages+=(chromium nodejs)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "web: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
lock=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${lock[@]}" update -q
$SUDO apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"

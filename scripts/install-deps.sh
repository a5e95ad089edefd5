#!/usr/bin/env bash
# Installs the Debian packages a task needs; quiet and quick when everything is already present.
#   scripts/install-deps.sh          building and playing (what ./run.sh needs)
#   scripts/install-deps.sh test     ... plus the test and benchmark tools (./test.sh)
#   scripts/install-deps.sh fuzz     ... plus clang and its libFuzzer runtime (fuzz/)
#   scripts/install-deps.sh tools    ... plus rsvg-convert for the art previews (tools/)
# Groups can be combined: scripts/install-deps.sh test fuzz
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libbox2d-dev librsvg2-dev libcairo2-dev
  nlohmann-json3-dev libcli11-dev libstb-dev libimgui-dev
  libsodium-dev
  fonts-dejavu-core
)
for group in "$@"; do
  case "$group" in
    # mono runs the .NET reader the record-file tests compare against; desktop-file-validate
    # checks the installed menu entry; lld links the test binaries faster.
    test) PACKAGES+=(libgtest-dev libgmock-dev libbenchmark-dev mono-mcs mono-runtime desktop-file-utils lld) ;;
    fuzz) PACKAGES+=(clang libclang-rt-14-dev) ;;
    tools) PACKAGES+=(librsvg2-bin) ;;
    *) echo "install-deps.sh: unknown group '$group' (use test, fuzz or tools)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

APT=(apt-get -y -q -o DPkg::Lock::Timeout=120)
run() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then sudo "$@"
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
run "${APT[@]}" update >/dev/null
run "${APT[@]}" install --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs what is missing, builds the Release game and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build-release.sh
exec ./build/release/gridlegion "$@"

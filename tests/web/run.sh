#!/usr/bin/env bash
# The browser tests: installs their npm packages (pinned by package-lock.json; no browser is downloaded,
# the system's Chromium is used) when missing or stale, then runs them against build/web.
#   tests/web/run.sh [--web DIR] [--freeride BIN] [--only REGEX] [--jobs N] [--page-only]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
stamp=node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
cd "$here/../.."
exec node tests/web/run.mjs "$@"

#!/usr/bin/env bash
# Runs the README's run command on a virtual display and saves what the display shows
# after a few seconds: bash scripts/xvfb_shot.sh [OUT.png] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/deskora_window.png}")
wait_s=${2:-8}
if ! command -v xvfb-run >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -qq xvfb
fi
xvfb-run -a -s '-screen 0 1024x768x24' bash -c "
  bash scripts/run.sh & pid=\$!
  for i in \$(seq 600); do pgrep -x deskora >/dev/null && break; sleep 1; done
  sleep $wait_s
  python3 scripts/xshot.py '$out'
  pkill -x deskora || true
  wait \$pid || true"
echo "saved $out"

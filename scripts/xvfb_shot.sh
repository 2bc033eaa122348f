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
# run.sh ends by becoming deskora: the process started here is the one stopped, and no
# other deskora on the machine is touched.
xvfb-run -a -s '-screen 0 1024x768x24' bash -c "
  bash scripts/run.sh & pid=\$!
  for i in \$(seq 600); do
    [ \"\$(cat /proc/\$pid/comm 2>/dev/null)\" = deskora ] && break
    kill -0 \$pid 2>/dev/null || break
    sleep 1
  done
  sleep $wait_s
  python3 scripts/xshot.py '$out'
  kill \$pid 2>/dev/null || true
  wait \$pid || true"
echo "saved $out"

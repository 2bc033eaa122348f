#!/bin/sh
# second_start.sh [VARIABLE=VALUE...]: starts a second deskora on the scenario's run tree,
# headless, without a runtime folder or control socket of its own, with the variables
# given; it must refuse at once (exit 1) and say why.
log="$SCENARIO_WORK/second_start.log"
env -u XDG_RUNTIME_DIR -u DESKORA_CONTROL DESKORA_PRESENTER=headless XDG_CONFIG_HOME="$SCENARIO_CONFIG" "$@" \
  timeout 20 "$SCENARIO_TREE/DESKORA/deskora" > "$log" 2>&1
code=$?
cat "$log"
if [ "$code" -ne 1 ]; then
  echo "the second start ended with $code, not 1"
  exit 1
fi
grep -q "already running" "$log"

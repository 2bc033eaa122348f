# Starting and stopping the rehearsal for the bench scripts (sourced). REHEARSE, when set, is
# the command that starts it instead of scripts/rehearse.sh (one that starts deskora as its
# child). A rehearsal still running when the script ends (interrupted) is stopped with it.

rehearse=${REHEARSE:-bash scripts/rehearse.sh}
rehearsal=""  # the rehearsal's process
deskora=""    # its deskora

# A sleep that a signal to the script interrupts at once.
nap() { sleep "$1" & wait $!; }

# start_rehearsal LOG [ENV...]: starts the rehearsal with the environment settings given,
# its output to LOG, and waits for its deskora (the rehearsal may build first); false, with
# the log shown, when none starts.
start_rehearsal() {
  local log=$1
  shift
  env "$@" $rehearse >"$log" 2>&1 &
  rehearsal=$!
  for _ in $(seq 60000); do
    deskora=$(pgrep -P "$rehearsal" -x deskora || true)
    [ -n "$deskora" ] && return 0
    kill -0 "$rehearsal" 2>/dev/null || break
    nap 0.01
  done
  echo "deskora did not start:" >&2
  cat "$log" >&2
  return 1
}

# deskora quits through its main loop, which may ask to save a page the meters' gain
# reduction has changed: with nobody to answer, it is killed after a while.
stop_rehearsal() {
  [ -n "$rehearsal" ] || return 0
  kill -TERM "$rehearsal" 2>/dev/null || true
  for _ in $(seq 100); do
    [ -n "$deskora" ] && kill -0 "$deskora" 2>/dev/null || break
    nap 0.1
  done
  if [ -n "$deskora" ]; then kill -KILL "$deskora" 2>/dev/null || true; fi
  wait "$rehearsal" 2>/dev/null || true
  rehearsal=""
  deskora=""
}
trap stop_rehearsal EXIT
trap 'exit 130' INT TERM

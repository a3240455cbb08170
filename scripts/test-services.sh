# Helpers for scripts/test.sh: private services, recorded in the caller's `pids` array.

start_session_bus() {
  local dir=$1
  local address_file="$dir/bus-address"
  dbus-daemon --session --nofork --nopidfile --print-address=3 \
    --address="unix:path=$dir/session-bus" 3>"$address_file" &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$address_file" ]] && break; sleep 0.05; done
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$address_file")
  export BELLWICK_TEST_SESSION_BUS=$DBUS_SESSION_BUS_ADDRESS
}

start_pulseaudio() {
  local dir=$1/pulse
  mkdir -p "$dir/home" "$dir/runtime"
  chmod 700 "$dir/runtime"
  # Kept off the session bus, so daemons that tests start of their own can take its name.
  env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY \
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --disallow-exit --use-pid-file=no --system=false \
    --log-target=file:"$dir/pulse.log" \
    -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    -L "module-null-sink sink_name=bellwick_null rate=48000" \
    -L "module-always-sink" >/dev/null 2>&1 &
  pids+=($!)
  export PULSE_SERVER="unix:$dir/native"
  export BELLWICK_TEST_PULSE_SERVER=$PULSE_SERVER
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  pactl set-default-sink bellwick_null >/dev/null 2>&1 || true
}

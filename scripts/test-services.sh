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
  # Started again if it ever aborts, so one crash of the server costs one test, not the rest.
  (
    trap 'kill "$child" 2>/dev/null; exit 0' TERM INT
    while :; do
      env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY \
        HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" pulseaudio -n --daemonize=no \
        --exit-idle-time=-1 --disallow-exit --use-pid-file=no --system=false \
        --log-target=file:"$dir/pulse.log" \
        -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        -L "module-null-sink sink_name=bellwick_null rate=48000" \
        -L "module-always-sink" >/dev/null 2>&1 &
      child=$!
      wait "$child"
      status=$?
      # Its own words on why, before the next start writes a new log.
      echo "The test PulseAudio exited with status $status; restarting it. Its log ends:" >&2
      tail -20 "$dir/pulse.log" >&2
      mv "$dir/pulse.log" "$dir/pulse.log.$(date +%s%N)" 2>/dev/null
      sleep 0.2
    done
  ) &
  pids+=($!)
  export PULSE_SERVER="unix:$dir/native"
  export BELLWICK_TEST_PULSE_SERVER=$PULSE_SERVER
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  pactl set-default-sink bellwick_null >/dev/null 2>&1 || true
}

# A private PipeWire with WirePlumber and pipewire-pulse, its null sink "bellwick_null" the
# default sink. PULSE_SERVER is left as it is: the address of this server's PulseAudio socket
# is in BELLWICK_TEST_PIPEWIRE_PULSE_SERVER.
start_pipewire() {
  local dir=$1/pipewire
  mkdir -p "$dir/home/.config/wireplumber/main.lua.d" \
    "$dir/home/.config/wireplumber/bluetooth.lua.d" "$dir/runtime"
  chmod 700 "$dir/runtime"
  # No devices of the machine: only the null sink below.
  printf '%s\n' 'alsa_monitor.enabled = false' 'v4l2_monitor.enabled = false' \
    'libcamera_monitor.enabled = false' >"$dir/home/.config/wireplumber/main.lua.d/90-bellwick.lua"
  echo 'bluez_monitor.enabled = false' >"$dir/home/.config/wireplumber/bluetooth.lua.d/90-bellwick.lua"
  # WirePlumber will not run without a bus; it gets one of its own, apart from the tests' bus.
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -S "$dir/bus" ]] && break; sleep 0.05; done
  local run=(env -u DISPLAY -u PULSE_SERVER -u XDG_CONFIG_HOME HOME="$dir/home"
    XDG_RUNTIME_DIR="$dir/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus")
  "${run[@]}" pipewire >"$dir/pipewire.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -S "$dir/runtime/pipewire-0" ]] && break; sleep 0.05; done
  "${run[@]}" wireplumber >"$dir/wireplumber.log" 2>&1 &
  pids+=($!)
  "${run[@]}" pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
  pids+=($!)
  local server="unix:$dir/runtime/pulse/native"
  for _ in $(seq 100); do
    PULSE_SERVER=$server pactl info >/dev/null 2>&1 && break
    sleep 0.05
  done
  PULSE_SERVER=$server pactl load-module module-null-sink sink_name=bellwick_null rate=48000 \
    >/dev/null 2>&1 || true
  PULSE_SERVER=$server pactl set-default-sink bellwick_null >/dev/null 2>&1 || true
  export BELLWICK_TEST_PIPEWIRE_PULSE_SERVER=$server
}

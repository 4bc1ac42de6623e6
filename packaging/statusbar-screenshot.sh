#!/usr/bin/env bash
# Saves a picture of the status-bar module: i3bar under Xvfb showing what
# "halyard status --follow --format i3bar" prints for a headless copy connected to halyard-sim,
# in docs/statusbar-i3bar.png or the file given. (waybar needs a Wayland compositor; it shows the
# same text and classes.)
# Usage: packaging/statusbar-screenshot.sh [file] [build folder, default build/default]
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-docs/statusbar-i3bar.png}")"
build="$(realpath "${2:-build/default}")"
./scripts/install-deps.sh --screenshot

scratch="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 360x120x24 -nolisten tcp 2>"$scratch/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [[ -s $scratch/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$scratch/display")"
mkdir -m 0700 "$scratch/runtime"
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" XDG_DATA_HOME="$scratch/data" \
    XDG_CONFIG_HOME="$scratch/config"

# i3bar reads a stream of arrays; the command prints one block per change.
cat >"$scratch/status.sh" <<STATUS
#!/bin/sh
echo '{"version":1}'
echo '['
"$build/src/app/halyard" status --follow --format i3bar | while read -r line; do echo "[\$line],"; done
STATUS
chmod +x "$scratch/status.sh"
cat >"$scratch/i3.conf" <<CONF
# i3 config file (v4)
font pango:DejaVu Sans 11
bar {
    position top
    status_command $scratch/status.sh
}
CONF

dbus-run-session -- bash -c '
    set -euo pipefail
    eval "$(printf screenshot | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    build="$1" scratch="$2" out="$3"
    "$build/tools/halyard-sim/halyard-sim" --scenario >"$scratch/url" &
    for _ in $(seq 50); do [[ -s $scratch/url ]] && break; sleep 0.1; done
    sim=(--keychain-service com.corvane.Halyard.screenshot)
    printf "xoxb-fake-bot-token\nxapp-fake-app-token\n" | "$build/src/app/halyard" tokens set "${sim[@]}" >/dev/null
    HALYARD_SLACK_API_URL="$(head -n 1 "$scratch/url")" "$build/src/app/halyard" --headless "${sim[@]}" \
        >"$scratch/halyard.log" 2>&1 &
    i3 -c "$scratch/i3.conf" >"$scratch/i3.log" 2>&1 &
    # The scenario opens with a burst of alerts right after the connection.
    sleep 10
    # Doubled, so the module reads at the size a README shows it.
    import -window root -crop 360x24+0+0 +repage -filter point -resize 200% "$out"
    "$build/src/app/halyard" tokens clear "${sim[@]}" >/dev/null
    kill %1 %2 %3 2>/dev/null || true
' bash "$build" "$scratch" "$out"
echo "Saved $out"

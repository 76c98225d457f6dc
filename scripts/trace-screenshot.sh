#!/usr/bin/env bash
# Makes docs/trace-walkthrough.png: the README's walkthrough (count 4, data
# 9F000000, "Read\Write" through the real window under wine, simulated flash)
# recorded as a wire trace and shown in GTKWave on an Xvfb of its own.
# Installs GTKWave when it is missing (only this script needs it).
# Usage: scripts/trace-screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="${1:-$root/docs/trace-walkthrough.png}"

./scripts/install-deps.sh gtkwave

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target spidemo lyntox lyntosim journal_libraries e2e_trace_test
# In a wine session, which stops the wineserver and display it starts.
./scripts/wine-session.sh ./scripts/wine-run.sh build/win32/e2e_trace_test.exe \
  --gtest_filter=TraceTest.WalkthroughMsbFirst
trace="$root/build/win32/e2e-traces/WalkthroughMsbFirst.vcd"

work="$(mktemp -d)"
xvfb_pid=""
viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Interrupted, it still ends through cleanup.
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The four signals, the whole trace in view; the viewer's title shows the name.
cp "$trace" "$work/walkthrough.vcd"
cat >"$work/view.gtkw" <<GTKW
[dumpfile] "walkthrough.vcd"
[size] 1200 260
[pos] 0 0
[sst_expanded] 0
[signals_width] 110
@28
adapter.CS0
adapter.SCK
adapter.MOSI
adapter.MISO
GTKW
echo 'gtkwave::/Time/Zoom/Zoom_Full' >"$work/view.tcl"

mkfifo "$work/display"
Xvfb -displayfd 6 -screen 0 1200x260x24 -nolisten tcp 6>"$work/display" >/dev/null 2>&1 </dev/null &
xvfb_pid=$!
read -r number <"$work/display"
(cd "$work" && DISPLAY=":$number" exec gtkwave -S view.tcl walkthrough.vcd view.gtkw \
  >gtkwave.log 2>&1) &
viewer_pid=$!
# Shown once the script has run; give it a moment to draw.
for _ in $(seq 1 50); do
  grep -q "Executing Tcl script" "$work/gtkwave.log" && break
  sleep 0.2
done
sleep 2
mkdir -p "$(dirname "$out")"
DISPLAY=":$number" import -window root "$out"
echo "Saved $out (trace: $trace)."

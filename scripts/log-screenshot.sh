#!/usr/bin/env bash
# Makes docs/transfer-log.png: the main window and its transfer log side by
# side after a short session (transfers both bit orders, a refused press, an
# unplug and plug) on the simulated flash, under wine on an Xvfb of its own.
# Usage: scripts/log-screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="${1:-$root/docs/transfer-log.png}"

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target spidemo lyntox lyntosim journal_libraries \
  e2e_transfer_log_test
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The scene runs in the wine session; this side waits for the rectangle it
# reports, takes the picture from the same display, and lets the scene end.
cat >"$work/take.sh" <<'TAKE'
#!/usr/bin/env bash
set -euo pipefail
work="$1" out="$2"
shift 2
"$@" &
scene=$!
for _ in $(seq 1 600); do
  [ -s "$work/rect" ] && break
  kill -0 "$scene" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/rect" ]; then
  echo "the scene did not come up" >&2
  wait "$scene" || true
  exit 1
fi
read -r x y w h <"$work/rect"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out"
touch "$work/taken"
wait "$scene"
TAKE
chmod +x "$work/take.sh"
SPIDEMO_LOG_SCREENSHOT="Z:${work//\//\\}" \
  ./scripts/wine-session.sh "$work/take.sh" "$work" "$out" \
  ./scripts/wine-run.sh build/win32/e2e_transfer_log_test.exe \
  --gtest_filter=TransferLogTest.ScreenshotScene
echo "wrote $out"

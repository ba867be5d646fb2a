#!/usr/bin/env bash
# Runs a Windows program of the host's tests under Wine, in a display of its own.
#   run_wine.sh PREFIX prepare            creates the Wine prefix once (kept for later runs)
#   run_wine.sh PREFIX PROGRAM [ARGS...]  runs the program; its exit code is the script's
# Missing tools fail the test: this machine cannot check the Windows host otherwise.
set -euo pipefail
prefix=$1
shift

for tool in wine wineboot wineserver xvfb-run; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run_wine: $tool is missing; scripts/deps installs it" >&2
    exit 1
  fi
done

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ "$1" = prepare ]; then
  if [ ! -f "$prefix/.velmora-ready" ]; then
    rm -rf "$prefix"
    mkdir -p "$prefix"
    wineboot -i
    wineserver -w
    touch "$prefix/.velmora-ready"
  fi
  exit 0
fi

if [ ! -f "$prefix/.velmora-ready" ]; then
  echo "run_wine: no Wine prefix at $prefix; the prepare step did not run" >&2
  exit 1
fi

# A screen large enough for a 2560 × 1440 window at 200 %: Windows keeps windows within the screen.
exec xvfb-run -a -s "-screen 0 3200x2000x24" bash -c '"$@"; code=$?; wineserver -w; exit $code' run_wine wine "$@"

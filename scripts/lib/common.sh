# shellcheck shell=bash
# Shared by scripts/run and scripts/test: installing what is missing, a private X server, bounded
# waits. Source it; it defines functions and `repo_root` and changes nothing else.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

say() { printf '%s\n' "$*"; }
fail() {
  printf 'error: %s\n' "$*" >&2
  exit 1
}

# Runs a command as root: directly when we are root, through sudo otherwise.
as_root() {
  if [[ $(id -u) -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    fail "need root to run: $* (not root, and no sudo)"
  fi
}

# The packages from scripts/lib/packages needed by any of the given uses (run, windows, test).
packages_for() {
  local wanted=" $* " name use
  while read -r name use _; do
    [[ -z $name || $name == \#* ]] && continue
    [[ $wanted == *" $use "* ]] && printf '%s\n' "$name"
  done <"$repo_root/scripts/lib/packages"
}

# Installs the packages for the given uses that are not installed yet. Quick when all are there:
# it asks dpkg only, and runs apt-get (update, then install) only when something is missing.
ensure_packages() {
  local -a wanted missing=()
  mapfile -t wanted < <(packages_for "$@")
  local package
  for package in "${wanted[@]}"; do
    if [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) != "ii " ]]; then
      missing+=("$package")
    fi
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0

  command -v apt-get >/dev/null || fail "missing packages and no apt-get: ${missing[*]}"
  say "installing: ${missing[*]}"
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  mkdir -p "$repo_root/build/logs"
  local log="$repo_root/build/logs/apt.log"
  export DEBIAN_FRONTEND=noninteractive
  if ! { as_root apt-get update && as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y \
    -o Dpkg::Use-Pty=0 "${missing[@]}"; } </dev/null >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    fail "installing packages failed; all of apt's output is in $log"
  fi
  say "installed (apt's output: $log)"
}

# Deadlines in microseconds of the wall clock: `end=$(deadline 20)`, then `before "$end"`.
deadline() { echo $((${EPOCHREALTIME/./} + $1 * 1000000)); }
before() { ((${EPOCHREALTIME/./} < $1)); }

# Starts a private Xvfb on a display number the server picks itself (-displayfd), so it never
# collides with another server; sets xvfb_pid and exports DISPLAY. Its root is white (-wr), so
# whatever a program has not drawn shows white, never black.
xvfb_pid=
start_private_xvfb() {
  mkdir -p "$repo_root/build/logs"
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -wr 3>"$number_file" \
    >"$repo_root/build/logs/xvfb.log" 2>&1 </dev/null &
  xvfb_pid=$!
  local end number=
  end=$(deadline 20)
  # The server writes "N\n" once it accepts connections; `read` succeeds only on a whole line.
  until read -r number <"$number_file" && [[ $number =~ ^[0-9]+$ ]]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      rm -f "$number_file"
      fail "Xvfb did not start; its log: $repo_root/build/logs/xvfb.log"
    fi
    if ! before "$end"; then
      rm -f "$number_file"
      fail "Xvfb named no display within 20 s"
    fi
    sleep 0.05
  done
  rm -f "$number_file"
  export DISPLAY=":$number"
}

stop_private_xvfb() {
  [[ -n $xvfb_pid ]] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  local end
  end=$(deadline 5)
  while kill -0 "$xvfb_pid" 2>/dev/null && before "$end"; do sleep 0.05; done
  kill -KILL "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# True when $DISPLAY names an X server that answers.
display_reachable() {
  [[ -n ${DISPLAY:-} ]] && xdpyinfo >/dev/null 2>&1
}

# Waits up to SECONDS for process PID (a child of this shell) to end; false if it is still running.
wait_for_end() {
  local pid=$1 end
  end=$(deadline "$2")
  while kill -0 "$pid" 2>/dev/null; do
    before "$end" || return 1
    sleep 0.05
  done
}

# The project's Wine prefix (build/wineprefix, the default of scripts/wine-run), created once:
# Wine's first start in a new prefix takes 5-10 s and would otherwise land in the first test.
ensure_wineprefix() {
  export WINEPREFIX=${WINEPREFIX:-$repo_root/build/wineprefix}
  [[ -f $WINEPREFIX/system.reg ]] && return 0
  say "preparing the Wine prefix $WINEPREFIX (once)"
  mkdir -p "$repo_root/build/logs"
  local log=$repo_root/build/logs/wineboot.log
  if ! timeout 300 "$repo_root/scripts/wine-run" wineboot -i >"$log" 2>&1 </dev/null; then
    fail "wineboot -i failed or took over 300 s; its output: $log"
  fi
  # wineboot returns before the server has written the registry out; wait for it, bounded.
  timeout 60 wineserver -w || true
}

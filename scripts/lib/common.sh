# shellcheck shell=bash
# Shared by scripts/run, scripts/test and bench/run: installing what is missing, long steps that say
# how they are getting on, a private X server, bounded waits. Source it; it defines functions and `repo_root` and changes nothing else.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

say() { printf '%s\n' "$*"; }
fail() {
  printf 'error: %s\n' "$*" >&2
  exit 1
}

# Runs COMMAND... with its output appended to LOG, telling the terminal what it is doing: first
# "WHAT (usually ABOUT; log: LOG)", then every 15 s how long it has taken and the log's last line,
# then "done (N s)". On failure the log's tail goes to standard error and it returns the command's
# status, so the caller says what failed.
#   run_logged WHAT ABOUT LOG COMMAND...
run_logged() {
  local what=$1 about=$2 log=$3
  shift 3
  mkdir -p "$(dirname "$log")"
  printf '\n=== %s: %s\n' "$(date '+%F %T')" "$*" >>"$log"
  # Where this step's part of the log begins, so that a failure shows only its own lines.
  local from
  from=$(($(stat -c %s "$log") + 1))
  say "$what (usually $about; log: ${log#"$repo_root"/})"
  local t0=$SECONDS status=0
  "$@" </dev/null >>"$log" 2>&1 &
  local pid=$! next=$((SECONDS + 15))
  while kill -0 "$pid" 2>/dev/null; do
    if ((SECONDS >= next)); then
      local last
      last=$(tail -n 1 "$log" | cut -c1-100)
      say "  ... $((SECONDS - t0)) s: $last"
      next=$((SECONDS + 15))
    fi
    sleep 0.2
  done
  wait "$pid" || status=$?
  if ((status != 0)); then
    say "  failed after $((SECONDS - t0)) s (status $status); the end of its log:" >&2
    tail -c +"$from" "$log" | tail -n 30 | sed 's/^/  | /' >&2
    return "$status"
  fi
  say "  done ($((SECONDS - t0)) s)"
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
# it asks dpkg only, and runs apt-get (update, then install) only when something is missing. Before
# anything is changed it checks that it can become root (root itself, or sudo, which may ask for
# the password once); when it cannot, it says which packages are missing and what to run as root.
ensure_packages() {
  local -a wanted missing=()
  mapfile -t wanted < <(packages_for "$@")
  local package native
  native=$(dpkg --print-architecture)
  for package in "${wanted[@]}"; do
    # A name without an architecture means the machine's own (or "all"); dpkg-query lists every
    # architecture installed, so a package that is there for i386 as well answers twice.
    if [[ $package == *:* ]]; then
      [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) == "ii " ]] && continue
    elif dpkg-query -W -f='${Architecture} ${db:Status-Abbrev}\n' "$package" 2>/dev/null |
      grep -qxE "($native|all) ii "; then
      continue
    fi
    missing+=("$package")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0

  local add_i386=false
  if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    add_i386=true
  fi
  local command="apt-get update && apt-get install -y ${missing[*]}"
  $add_i386 && command="dpkg --add-architecture i386 && $command"
  say "missing Debian packages: ${missing[*]}"
  command -v apt-get >/dev/null || fail "no apt-get here to install them; install them by other means"

  local -a elevate=()
  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
      fail "installing them needs root, and this is not root and has no sudo; as root, run:
  $command"
    fi
    # sudo asks for a password only on a terminal; without one, it must not need to.
    if ! sudo -n true 2>/dev/null; then
      if [[ ! -t 0 ]] || ! sudo -v -p "sudo password for %p (to install them): "; then
        fail "installing them needs root, and sudo did not allow it; as root, run:
  $command"
      fi
    fi
    elevate=(sudo)
  fi

  local log="$repo_root/build/logs/apt.log"
  if $add_i386; then
    "${elevate[@]}" dpkg --add-architecture i386 || fail "dpkg --add-architecture i386 failed"
  fi
  run_logged "updating the package lists" "10-30 s" "$log" "${elevate[@]}" apt-get update ||
    fail "apt-get update failed; the whole log: $log"
  run_logged "installing the missing packages" "1-2 minutes on a fresh Debian machine" "$log" \
    "${elevate[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -o Dpkg::Use-Pty=0 \
    "${missing[@]}" ||
    fail "installing the packages failed (the reason is above); the whole log: $log"
}

# Deadlines in microseconds of the wall clock: `end=$(deadline 20)`, then `before "$end"`.
deadline() { echo $((${EPOCHREALTIME/./} + $1 * 1000000)); }
before() { ((${EPOCHREALTIME/./} < $1)); }

# Starts a private Xvfb on a display number the server picks itself (-displayfd), so it never
# collides with another server; sets xvfb_pid and exports DISPLAY. Its root is white (-wr), so
# whatever a program has not drawn shows white, never black. -noreset: a server that resets when its
# last client leaves drops a client connecting at that moment, which a suite of short tests hits.
#   start_private_xvfb [WIDTHxHEIGHTxDEPTH]   (default 1280x1024x24)
xvfb_pid=
# shellcheck disable=SC2120 # the size is optional
start_private_xvfb() {
  local screen=${1:-1280x1024x24}
  mkdir -p "$repo_root/build/logs"
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -wr -noreset 3>"$number_file" \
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
  local log=$repo_root/build/logs/wineboot.log
  run_logged "preparing the Wine prefix ${WINEPREFIX#"$repo_root"/} (once)" "10-30 s" "$log" \
    timeout 300 "$repo_root/scripts/wine-run" wineboot -i ||
    fail "wineboot -i failed or took over 300 s; the whole log: $log"
  # wineboot returns before the server has written the registry out; wait for it, bounded.
  local t0=$SECONDS
  say "waiting for Wine to write the new prefix out (usually about 5 s)"
  timeout 60 wineserver -w || true
  say "  done ($((SECONDS - t0)) s)"
}

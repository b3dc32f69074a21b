# shellcheck shell=sh
# How this user runs a command as root; sourced by install-deps.sh and
# install.sh. find_root sets as_root to the words to put before the command:
#   ""          root itself;
#   "sudo"      in a terminal, where sudo may ask for the password;
#   "sudo -n"   without one, where sudo lets this user on without asking.
# It fails when there is no sudo, or when, without a terminal, sudo would
# have to ask: no password prompt is started where nobody can answer it.
# QOSA_TERMINAL=yes|no stands in for the terminal test (the tests set it).

# A terminal: stdin to answer a prompt, stderr to show it.
in_terminal() {
  case ${QOSA_TERMINAL:-} in
    yes) return 0 ;;
    no) return 1 ;;
  esac
  [ -t 0 ] && [ -t 2 ]
}

have_sudo() { command -v sudo >/dev/null 2>&1; }

# shellcheck disable=SC2034 # as_root is for the scripts that source this
find_root() {
  as_root=""
  [ "$(id -u)" -eq 0 ] && return 0
  have_sudo || return 1
  if in_terminal; then
    as_root="sudo"
    return 0
  fi
  sudo -n true 2>/dev/null || return 1
  as_root="sudo -n"
}

# After the lines that say what root should run: where sudo is installed but
# could not ask, that a terminal would do for a user with sudo rights.
tell_terminal_way() {
  if have_sudo && ! in_terminal; then
    echo "A user with sudo rights can also run '$1' once in a terminal, where sudo can ask for the password." >&2
  fi
}

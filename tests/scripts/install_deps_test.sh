#!/bin/sh
# scripts/install-deps.sh for each kind of user, against doubles of
# dpkg-query, id, sudo, apt-get, node and npm, so that no package of this
# machine is looked at or touched. PATH holds the doubles and a few plain
# tools, nothing else: a real sudo or apt-get cannot be reached.
#   install_deps_test.sh <checkout>
# The last line is "N passed, N failed"; the exit code is 0 when none failed.
set -u
script="$1/scripts/install-deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tools="$work/tools"
mkdir "$tools"
for tool in cat date dirname env grep head mktemp rm sed sleep; do
  ln -s "$(command -v "$tool")" "$tools/$tool"
done

# The doubles read the case from the environment: INSTALLED (packages),
# USER_ID, RULE (what sudo does with this user), APT (works or fails); each
# writes what it was asked to CALLS.
cat >"$tools/dpkg-query" <<'EOF'
#!/bin/sh
for p; do :; done
case " $INSTALLED " in
  *" $p "*) printf 'install ok installed' ;;
  *) echo "dpkg-query: no packages found matching $p" >&2; exit 1 ;;
esac
EOF
cat >"$tools/id" <<'EOF'
#!/bin/sh
[ "$1" = -u ] && echo "$USER_ID"
EOF
# allows: NOPASSWD, or a password still cached; asks: sudo rights, with a
# password to type; refuses: not in the sudoers file.
cat >"$tools/sudo" <<'EOF'
#!/bin/sh
ask=yes
if [ "$1" = -n ]; then ask=no; shift; fi
[ $ask = yes ] && echo "sudo $1" >>"$CALLS" || echo "sudo -n $1" >>"$CALLS"
if [ "$RULE" != allows ]; then
  if [ $ask = no ]; then echo "sudo: a password is required" >&2; exit 1; fi
  if [ "$QOSA_TERMINAL" != yes ]; then echo "sudo: a terminal is required to read the password" >&2; exit 1; fi
  if [ "$RULE" = refuses ]; then echo "plain is not in the sudoers file." >&2; exit 1; fi
fi
AS_ROOT=1 exec "$@"
EOF
cat >"$tools/apt-get" <<'EOF'
#!/bin/sh
[ "$1" = -o ] && shift 2
if [ "$USER_ID" = 0 ] || [ -n "${AS_ROOT:-}" ]; then who=root; else who=user; fi
echo "apt-get $* ($who, $DEBIAN_FRONTEND)" >>"$CALLS"
if [ "$APT" = fails ]; then echo "E: Unable to locate package $*" >&2; exit 100; fi
EOF
# What sudo -n runs to ask whether it may go on (a builtin of the shells).
printf '#!/bin/sh\n' >"$tools/true"
cp "$tools/true" "$tools/node"
cp "$tools/true" "$tools/npm"
chmod +x "$tools"/*

server="cmake ninja-build g++ libboost-json1.81-dev libsimdjson-dev"
test_extra="libicu-dev libgtest-dev libgmock-dev libbenchmark-dev neovim"
passed=0
failed=0

# One case: set, user id, sudo (none, allows, asks, refuses), terminal
# (yes, no), apt (works, fails), installed packages; then what must happen:
# the exit code, the calls in order (joined by "; "), the lines the output
# must hold, in this order, and what it must not hold (each joined by "|").
check() {
  name=$1 set=$2 user=$3 rule=$4 terminal=$5 apt=$6 installed=$7 want_status=$8 want_calls=$9
  shift 9
  want_lines=$1 never=$2
  bin="$work/bin"
  rm -rf "$bin" "$work/calls"
  mkdir "$bin"
  touch "$work/calls"
  for t in "$tools"/*; do
    case ${t##*/} in
      sudo) [ "$rule" = none ] && continue ;;
      node | npm) case " $installed " in *" nodejs "*) ;; *) continue ;; esac ;;
    esac
    ln -s "$t" "$bin/${t##*/}"
  done
  PATH="$bin" INSTALLED="$installed" USER_ID=$user RULE=$rule APT=$apt QOSA_TERMINAL=$terminal \
    CALLS="$work/calls" /bin/sh "$script" "$set" >"$work/out" 2>&1
  status=$?
  calls=""
  while IFS= read -r call; do calls="${calls:+$calls; }$call"; done <"$work/calls"
  problem=""
  [ "$status" = "$want_status" ] || problem="exit code $status, expected $want_status"
  [ -z "$problem" ] && [ "$calls" != "$want_calls" ] && problem="calls: $calls
        expected: $want_calls"
  # Each line must come after the one before it.
  rest=$(cat "$work/out")
  old_ifs=$IFS
  IFS='|'
  for line in $want_lines; do
    [ -n "$problem" ] && break
    case $rest in
      *"$line"*) rest=${rest#*"$line"} ;;
      *) problem="no line \"$line\" (in this order)" ;;
    esac
  done
  for line in $never; do
    [ -n "$problem" ] && break
    case $(cat "$work/out") in
      *"$line"*) problem="\"$line\" where it does not belong" ;;
    esac
  done
  IFS=$old_ifs
  if [ -z "$want_lines" ] && [ -s "$work/out" ]; then problem="output where none was expected"; fi
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
    echo "ok      $name"
  else
    failed=$((failed + 1))
    echo "FAILED  $name: $problem"
    sed 's/^/        | /' "$work/out"
  fi
}

all="$server $test_extra nodejs"
no_json="cmake ninja-build g++"  # the server's set without its two libraries
missing="libboost-json1.81-dev libsimdjson-dev"
install="install -y --no-install-recommends $missing"
told="Missing packages: $missing|Root can install them with: apt-get install $missing"
terminal_way="A user with sudo rights can also run 'make run' once in a terminal"
sudo_words="a password is required|a terminal is required"  # sudo's, when asked without a prompt

check "nothing missing: nothing is run, nothing said" \
  test 1000 refuses no works "$all" 0 "" "" ""
check "root: apt-get itself, even where sudo refuses everyone else" \
  test 0 refuses no works "$no_json $test_extra" 0 \
  "apt-get update (root, noninteractive); apt-get $install nodejs npm (root, noninteractive)" \
  "Installing: $missing nodejs npm" "Missing packages"
check "sudo rights, in a terminal: sudo may ask" \
  server 1000 asks yes works "$no_json" 0 \
  "sudo env; apt-get update (root, noninteractive); sudo env; apt-get $install (root, noninteractive)" \
  "Installing: $missing" "Missing packages"
check "sudo rights without a terminal, no password needed: sudo -n throughout" \
  server 1000 allows no works "$no_json" 0 \
  "sudo -n true; sudo -n env; apt-get update (root, noninteractive); sudo -n env; apt-get $install (root, noninteractive)" \
  "Installing: $missing" "Missing packages"
check "sudo rights without a terminal, a password needed: no prompt, the list" \
  server 1000 asks no works "$no_json" 1 "sudo -n true" "$told|$terminal_way" "Installing|$sudo_words"
check "sudo refuses, no terminal: no prompt, the list" \
  server 1000 refuses no works "$no_json" 1 "sudo -n true" "$told|$terminal_way" "Installing|$sudo_words"
check "sudo refuses, in a terminal: sudo's words, then the list" \
  server 1000 refuses yes works "$no_json" 1 "sudo env" \
  "Installing: $missing|plain is not in the sudoers file.|$told" "$terminal_way"
check "no sudo at all: the list, and no word of sudo rights" \
  server 1000 none no works "$no_json" 1 "" "$told" "Installing|$terminal_way"
check "apt-get fails through sudo: its error, then the list" \
  server 1000 allows yes fails "$no_json" 1 \
  "sudo env; apt-get update (root, noninteractive)" "E: Unable to locate package|$told" ""
check "another set names its own make target" \
  fuzz 1000 refuses no works "$server" 1 "sudo -n true" \
  "Missing packages: clang-19 libclang-rt-19-dev|apt-get install clang-19 libclang-rt-19-dev|run 'make fuzz' once" ""

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

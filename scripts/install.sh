#!/bin/sh
# Installs the built server as <prefix>/bin/qosa-lsp with CMake's install
# rule: as this user where they may write there, else as root the way
# install-deps.sh installs packages (see as-root.sh).
#   install.sh <build dir> <prefix>
set -eu
here=$(dirname "$0")
build=$(cd "$1" && pwd)
prefix=$2
# zsh and dash hand make "PREFIX=~/.local" with the tilde as it was typed.
# shellcheck disable=SC2088 # that very tilde
case $prefix in
  "~") prefix=$HOME ;;
  "~/"*) prefix="$HOME/${prefix#"~/"}" ;;
  /*) ;;
  *) prefix="$(pwd)/$prefix" ;;
esac

tell_root() {
  echo "Installing into $prefix needs root. As root, run:" >&2
  echo "  cmake --install $build --prefix $prefix" >&2
  echo "Or install it for yourself alone: make install PREFIX=~/.local" >&2
  tell_terminal_way "make install"
}

# The nearest folder that exists decides: the rest is made below it.
dir="$prefix/bin"
while [ ! -d "$dir" ]; do dir=$(dirname "$dir"); done
# shellcheck source=scripts/as-root.sh
. "$here/as-root.sh"
if [ -w "$dir" ]; then
  as_root=""
elif ! find_root; then
  tell_root
  exit 1
fi
# cmake --install leaves install_manifest.txt in the build folder: made by
# root, it would stop this user's next make (see the Makefile's owner).
# shellcheck disable=SC2016
if ! $as_root sh -c 'cmake --install "$1" --prefix "$2"; status=$?; rm -f "$1/install_manifest.txt"; exit $status' \
     sh "$build" "$prefix"; then
  [ -n "$as_root" ] && tell_root
  exit 1
fi

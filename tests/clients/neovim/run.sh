#!/bin/sh
# Runs the Neovim client session against the server, headless, with a
# home of its own whose init.lua is the README's Neovim snippet (the Lua block
# after the README's "neovim-init.lua" marker) as it stands; the snippet
# starts `qosa-lsp`, and this server is first on the PATH under that name.
# Neovim starts as a user's does, with file-type detection on; the LSP
# client's log is read afterwards.
#   run.sh <server binary> <README.md>
# Exit 77 (skipped) when Neovim is not installed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
server=$1
readme=$2
if ! command -v nvim >/dev/null 2>&1; then
  echo "skipped: nvim is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config/nvim" "$home/bin"
ln -s "$server" "$home/bin/qosa-lsp"
init="$home/config/nvim/init.lua"
awk '
  /<!-- neovim-init.lua/ { marked = 1; next }
  marked && !inside && /^```lua$/ { inside = 1; next }
  inside && /^```$/ { exit }
  inside { print; lines++ }
  END { if (!lines) exit 1 }' "$readme" >"$init" || {
  echo "FAILED: no Lua block after the neovim-init.lua marker in $readme"
  exit 1
}
PATH="$home/bin:$PATH" \
XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_DATA_HOME="$home/data" \
XDG_CONFIG_HOME="$home/config" \
  nvim --headless -i NONE -n -c "luafile $here/session.lua" </dev/null

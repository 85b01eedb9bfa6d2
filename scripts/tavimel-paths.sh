# Sourced: where Tavimel keeps its things on Linux, by the XDG base
# directories (a variable that is unset, or not an absolute path, stands for
# its default). The launcher and make install/uninstall read them here.
xdg_dir() { case "${1:-}" in /*) printf '%s\n' "$1" ;; *) printf '%s\n' "$2" ;; esac; }
# The notes: Tavimel.Dat and TAVIMEL.INI, next to the program's copy.
tavimel_home=${TAVIMEL_HOME:-$(xdg_dir "${XDG_DATA_HOME:-}" "$HOME/.local/share")/tavimel}
# The Wine prefix Tavimel runs in: made again when it is gone.
tavimel_state=$(xdg_dir "${XDG_STATE_HOME:-}" "$HOME/.local/state")/tavimel
tavimel_prefix=${TAVIMEL_WINEPREFIX:-$tavimel_state/wineprefix}
# The entry that starts Tavimel at login.
tavimel_autostart=$(xdg_dir "${XDG_CONFIG_HOME:-}" "$HOME/.config")/autostart/tavimel.desktop

# Sourced: the environment every Wine run of the project uses.
# The program's own language; TAVIMEL_LOCALE runs it under another.
export LANG=${TAVIMEL_LOCALE:-ja_JP.UTF-8}
export LC_ALL=$LANG
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="

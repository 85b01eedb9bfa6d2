# Sourced: the environment every Wine run of the project uses. Wine is kept
# from putting menu entries and file types of its own into the user's desktop
# (winemenubuilder), and from offering to install Mono and Gecko.
# The program's own language; TAVIMEL_LOCALE runs it under another.
export LANG=${TAVIMEL_LOCALE:-ja_JP.UTF-8}
export LC_ALL=$LANG
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

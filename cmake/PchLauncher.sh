#!/bin/sh
# Runs a compile of a precompiled-header host (cmake/TovixTargets.cmake).
# ccache takes the header a compile -includes into its key when a compiled
# copy lies beside it, even when the compile is the one that makes that copy:
# the old copy goes first, so that the header's key is the same in every folder
# and a fresh checkout finds it (and then its users) in the cache.
case " $* " in
*" -x c++-header "*)
  previous=
  for argument in "$@"; do
    [ "$previous" = "-o" ] && rm -f "$argument"
    previous=$argument
  done
  ;;
esac
exec "$@"

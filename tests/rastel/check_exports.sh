#!/bin/sh
# Usage: check_exports.sh LIBRARY NAME...
# Fails unless the library's defined dynamic symbols are exactly NAME...
lib=$1
shift
got=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort | tr '\n' ' ')
want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
if [ "$got" != "$want" ]; then
    echo "exports of $lib differ"
    echo "  got:  $got"
    echo "  want: $want"
    exit 1
fi
echo "$# exports: $got"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The quotes' checker fails on a README that quotes lines the game never prints, and names
# each of them, and only them.
#   made-up-quotes-test.sh CHECKER SOURCE_DIR
. "$(dirname "$0")/../support/testlib.sh"
needTool python3 python3
out=$(python3 "$1" "$(dirname "$0")/made-up-quotes.md" "$2")
status=$?
printf '%s\n' "$out"
[ "$status" -eq 1 ] || { echo "FAIL: the checker exits $status on made-up lines, not 1"; exit 1; }
expected="FAIL: the README quotes a message the game does not print: brelmoor: sound: cannot open an audio device at all
FAIL: the README quotes a message the game does not print: brelmoor: sound: the sound server went to sleep
FAIL: the README quotes a message the game does not print: brelmoor: sound: cannot open \".../sailor.mid\": ...; playing with it
FAIL: the README names an option that --help does not list: brelmoor --verbose
FAIL: the README quotes a version the game does not print: brelmoor 0.0.1
FAIL: the README quotes a result line the game does not write: 3 2/4 and 11 of 14 -- Anne"
# What the game prints instead, in brackets, is left out.
[ "$(printf '%s\n' "$out" | grep '^FAIL' | sed 's/ (it [a-z]* .*)$//')" = "$expected" ] ||
    { echo "FAIL: the checker's failures are not the made-up lines, which are:"; echo "$expected"; exit 1; }
echo "the checker names each made-up line, and only those"

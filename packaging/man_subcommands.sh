#!/bin/sh
# Writes help2man's include file for uvra-cli: one section per subcommand with
# that subcommand's own --help (its options and notes), so that the manual
# page describes every option and never disagrees with the program.
# Usage: man_subcommands.sh UVRA-CLI OUTPUT
set -eu
program=$1
output=$2

# roff: a backslash written as \e, every hyphen as \-, and a line that starts
# with a dot or a quote kept from being read as a request.
escape() {
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e 's/^\./\\\&./' -e "s/^'/\\\\\\&'/"
}

{
  for subcommand in list status "settings read" "settings write" "settings set" calibrate records publish; do
    # publish is built only where libmosquitto is found.
    # shellcheck disable=SC2086
    "$program" $subcommand --help > /dev/null 2>&1 || continue
    printf '[uvra-cli %s]\n' "$subcommand"
    printf '.nf\n'
    # shellcheck disable=SC2086  # "settings read" is two words on purpose
    "$program" $subcommand --help | escape
    printf '.fi\n\n'
  done
} > "$output.tmp"
mv "$output.tmp" "$output"

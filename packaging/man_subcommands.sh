#!/bin/sh
# Writes help2man's include file for uvra-cli: one section per subcommand with
# that subcommand's own --help (its options and notes), so that the manual
# page describes every option and never disagrees with the program; then the
# bench log's environment and files.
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
  for subcommand in list status "settings read" "settings write" "settings set" calibrate records publish \
                    log "log sessions" "log show" "log events" "log settings" "log stats" "log prune" \
                    "log check" "log backup"; do
    # publish is built only where libmosquitto is found.
    # shellcheck disable=SC2086
    "$program" $subcommand --help > /dev/null 2>&1 || continue
    printf '[uvra-cli %s]\n' "$subcommand"
    printf '.nf\n'
    # shellcheck disable=SC2086  # "settings read" is two words on purpose
    "$program" $subcommand --help | escape
    printf '.fi\n\n'
  done
  cat <<'END'
[ENVIRONMENT]
.TP
.B UVRA_LOG
the bench log's file, or
.B off
to keep none (as \-\-no\-log does); \-\-log FILE comes first.
.TP
.B STATE_DIRECTORY
set by systemd for a unit with StateDirectory=: the bench log goes there
(log.sqlite3) unless UVRA_LOG names a file.
.TP
.B XDG_STATE_HOME
the folder the bench log goes in by default (uvra/log.sqlite3; without it
~/.local/state/uvra/log.sqlite3).

[FILES]
.TP
.I $XDG_STATE_HOME/uvra/log.sqlite3
the bench log of status \-\-watch, publish, calibrate and the settings
commands, shared with the window: a SQLite file (WAL), readable with the
sqlite3 shell as well as with uvra\-cli log. Polls are kept 30 days at full
resolution; minutes, events, settings blocks and calibrations 2 years.
.TP
.I $XDG_STATE_HOME/uvra/demo.sqlite3
the log of \-\-demo runs, so that a simulated controller never enters a
real bench's record.
.TP
.I /var/lib/uvra/log\-INSTANCE.sqlite3
the log of the service uvra\-publish@INSTANCE: one file per instance, named
by UVRA_LOG in the unit (with StateDirectory=uvra); read it with
uvra\-cli \-\-log /var/lib/uvra/log\-INSTANCE.sqlite3 log show.
END
} > "$output.tmp"
mv "$output.tmp" "$output"

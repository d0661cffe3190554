#!/usr/bin/env bash
# Every program's manual page renders without a warning from groff, has the
# NAME line that whatis and apropos read, and the sections a reader looks
# for. The pages of uvra-cli and uvra-virtual-adapter describe every option
# that the program's own --help lists, so that neither drifts from the other:
# uvra-cli each subcommand's in that subcommand's section, and every exit
# status that its --help names.
# Usage: check_manual_pages.sh PAGES_DIR UVRA-CLI [UVRA-VIRTUAL-ADAPTER]
set -euo pipefail
pages="$1"
cli="$2"
vadapter="${3:-}"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The page's roff without font changes and zero-width marks, so that words
# compare as a reader sees them.
roff_of() { gzip -dc "$pages/$1.1.gz" | sed -e 's/\\f[BIRP]//g' -e 's/\\&//g'; }

# The roff text of one section (.SH) or subsection (.SS), up to the next one.
section() {  # page request title
  roff_of "$1" | awk -v request="$2" -v title="$3" '
    /^\.S[HS] / { inside = ($1 == request && substr($0, 5) == title); next }
    inside { print }'
}

# An option or name stands on its own in the text: --count, not --counter.
# Options and argument names hold no character that a pattern reads.
mentions() {  # text word
  [[ "$2" =~ ^[A-Za-z0-9=_-]+$ ]] || fail "cannot look for \"$2\""
  grep -qE -- "(^|[^a-zA-Z0-9_-])$2([^a-zA-Z0-9_-]|$)" <<<"$1"
}

check_page() {  # name section...
  local name="$1"
  shift
  local page="$pages/$name.1.gz"
  [ -f "$page" ] || fail "no manual page at $page"
  local warnings
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$name.1: groff warns: $warnings"
  local whatis
  whatis="$(lexgrog "$page")" || fail "$name.1: lexgrog finds no whatis line"
  [[ "$whatis" == *": \"$name - "?* ]] || fail "$name.1: unexpected whatis line $whatis"
  local roff
  roff="$(roff_of "$name")"
  for title in NAME SYNOPSIS DESCRIPTION "$@" "EXIT STATUS" "SEE ALSO"; do
    grep -qx "\.SH $title" <<<"$roff" || fail "$name.1 has no section $title"
  done
}

check_page uvra ENVIRONMENT FILES
check_page uvra-demo ENVIRONMENT FILES
check_page uvra-cli OPTIONS SUBCOMMANDS ENVIRONMENT FILES EXAMPLES
[ -z "$vadapter" ] || check_page uvra-virtual-adapter OPTIONS SIGNALS FILES EXAMPLES

# CLI11's help: the lines of one block ("Options:", "Subcommands:", ...).
help_block() {  # block-title help-text
  awk -v title="$1" '$0 == title { inside = 1; next } /^[^ ]/ { inside = 0 } inside' <<<"$2"
}
options_of() {  # help-text: each option as it is spelled, --help left out
  help_block "Options:" "$1" | sed -nE 's/^  ((-[a-zA-Z]),)?(--[a-z-]+).*/\2 \3/p' | tr ' ' '\n' |
    grep -vxE -- '|-h|--help' || true
}
positionals_of() {  # help-text
  help_block "Positionals:" "$1" | sed -nE 's/^  ([A-Z][A-Z=]*) .*/\1/p'
}
subcommands_of() {  # help-text
  help_block "Subcommands:" "$1" | sed -nE 's/^  ([a-z]+) .*/\1/p'
}

check_described() {  # section-text where help-text
  local described="$1" where="$2" help="$3" word
  for word in $(options_of "$help") $(positionals_of "$help"); do
    mentions "$described" "$word" || fail "uvra-cli.1: $where does not describe $word"
  done
}

# uvra-cli's global options and exit statuses.
top_help="$("$cli" --help)"
options="$(section uvra-cli .SH OPTIONS)"
for option in -h --help --version $(options_of "$top_help"); do
  mentions "$options" "$option" || fail "uvra-cli.1: OPTIONS does not describe $option"
done
exit_statuses="$(section uvra-cli .SH "EXIT STATUS")"
for status in $(awk '/^Exit status:$/ { inside = 1; next } inside' <<<"$top_help" | sed -nE 's/^  ([0-9]+)  .*/\1/p'); do
  grep -qx "$status" <<<"$exit_statuses" || fail "uvra-cli.1: EXIT STATUS lacks $status"
done

# Each subcommand, a group's (settings, log) each of its own, in a section of
# its own that names every option and argument of its --help.
checked=0
for command in $(subcommands_of "$top_help"); do
  help="$("$cli" "$command" --help)"
  children="$(subcommands_of "$help")"
  [ -n "$children" ] || children="-"
  for child in $children; do
    name="$command"
    [ "$child" = "-" ] || name="$command $child"
    described="$(section uvra-cli .SS "$name")"
    [ -n "$described" ] || fail "uvra-cli.1 has no section for the subcommand $name"
    # shellcheck disable=SC2086  # "settings read" is two words on purpose
    check_described "$described" "the section $name" "$("$cli" $name --help)"
    checked=$((checked + 1))
  done
done
# A --help whose layout the parsing above no longer reads would leave nothing to check.
[ "$checked" -ge 10 ] || fail "only $checked subcommands read from uvra-cli --help"

# uvra-virtual-adapter's own usage text lists its options.
if [ -n "$vadapter" ]; then
  options="$(section uvra-virtual-adapter .SH OPTIONS)"
  for option in -h --help $("$vadapter" --help | grep -oE -- '--[a-z-]+' | sort -u); do
    mentions "$options" "$option" || fail "uvra-virtual-adapter.1: OPTIONS does not describe $option"
  done
fi
echo "every manual page renders cleanly and describes every option"

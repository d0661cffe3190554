#!/bin/sh
# Renders one manual page from its scdoc source into a gzipped man(7) page.
# Usage: render.sh SCDOC SOURCE OUTPUT.gz
#
# scdoc turns hyphenation off before .TH, which turns it on again: the .nh
# after .TH keeps keys such as balance_voltage_difference whole on screen,
# so that they can be copied. gzip -n leaves out the time, so that the page
# is the same at every build.
set -eu
scdoc=$1
source=$2
output=$3
# Step by step, so that a fault in the source fails the build.
"$scdoc" < "$source" > "$output.scdoc"
sed '/^\.TH /a .nh' "$output.scdoc" > "$output.roff"
gzip -n -9 -c "$output.roff" > "$output"
rm -f "$output.scdoc" "$output.roff"

#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a distribution's own validator on what we ship, and fails on anything it reports beyond
# plain information:
#   package_check.sh lintian <build>               the .deb that install_test.sh left in <build>/package
#   package_check.sh desktop-file-validate <file>  the desktop entry: no error, warning or hint
#   package_check.sh appstreamcli <file>           the AppStream metainfo, without the network
# Exits 77 (skipped) when the validator is not installed.
set -eu
tool=$1
target=$2
command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
case $tool in
  lintian)
    deb=$(ls "$target"/package/*.deb)
    exec lintian --fail-on error,warning "$deb" ;;
  desktop-file-validate)
    # It exits 0 after hints, so any output at all is a failure here.
    output=$(desktop-file-validate "$target" 2>&1) || { echo "$output"; exit 1; }
    [ -z "$output" ] || { echo "$output"; exit 1; }
    echo "desktop-file-validate: $(basename "$target") is clean" ;;
  appstreamcli)
    exec appstreamcli validate --explain --no-net "$target" ;;
  *)
    echo "unknown validator: $tool"; exit 2 ;;
esac

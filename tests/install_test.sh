#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and packs it as a .deb (left in <build>/package for
# the lintian check), then checks that the program, its desktop entry, icons, metainfo, manual
# page, copyright and changelog land where a desktop and a distribution look for them, and what
# the package depends on.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

files="usr/bin/nimbrel
usr/share/applications/nimbrel.desktop
usr/share/metainfo/org.example.nimbrel.metainfo.xml
usr/share/icons/hicolor/16x16/apps/nimbrel.png
usr/share/icons/hicolor/32x32/apps/nimbrel.png
usr/share/icons/hicolor/48x48/apps/nimbrel.png
usr/share/icons/hicolor/64x64/apps/nimbrel.png
usr/share/icons/hicolor/128x128/apps/nimbrel.png
usr/share/icons/hicolor/256x256/apps/nimbrel.png
usr/share/icons/hicolor/scalable/apps/nimbrel.svg
usr/share/icons/hicolor/scalable/mimetypes/application-x-nimbrel-design.svg
usr/share/mime/packages/nimbrel.xml
usr/share/man/man1/nimbrel.1.gz
usr/share/doc/nimbrel/copyright
usr/share/doc/nimbrel/changelog.Debian.gz"

cmake --install "$build" --prefix "$scratch/usr" >/dev/null
for file in $files; do
  [ -f "$scratch/$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -qx 'Exec=nimbrel %f' "$scratch/usr/share/applications/nimbrel.desktop"
grep -qx 'MimeType=application/x-nimbrel-design;' "$scratch/usr/share/applications/nimbrel.desktop"
# The type's definition names the suffix and the icon installed beside it.
grep -q '<glob pattern="\*.nimbrel"/>' "$scratch/usr/share/mime/packages/nimbrel.xml"
grep -q '<generic-icon name="application-x-nimbrel-design"/>' "$scratch/usr/share/mime/packages/nimbrel.xml"
grep -qx 'Categories=Science;Engineering;' "$scratch/usr/share/applications/nimbrel.desktop"
# Each icon is as large as the folder it is in says.
for size in 16 32 48 64 128 256; do
  icon="$scratch/usr/share/icons/hicolor/${size}x${size}/apps/nimbrel.png"
  # A PNG's width and height are the two big-endian words after "IHDR", at bytes 16 to 23.
  dimensions=$(od -An -tu1 -j16 -N8 "$icon" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$dimensions" = "${size}x${size}" ] || { echo "the ${size} px icon is $dimensions"; exit 1; }
done
gzip -dc "$scratch/usr/share/man/man1/nimbrel.1.gz" | grep -q '^\.TH NIMBREL 1 '

rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
deb=$(ls "$build"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6widgets6 libqt6svg6 qt6-qpa-plugins fonts-arphic-uming fonts-arphic-ukai fonts-dejavu-core; do
  echo "$depends" | grep -q "$dependency" || { echo "the package does not depend on $dependency"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
for file in $files; do
  echo "$contents" | grep -q " ./$file\$" || { echo "not in the package: $file"; exit 1; }
done
echo "installed and packed: $(basename "$deb")"

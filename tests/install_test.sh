#!/bin/sh
# Installs the build into a scratch prefix and packs it as a .deb, then checks that the program,
# its desktop entry and its icon land where a desktop finds them, and what the package depends on.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build" --prefix "$scratch/usr" >/dev/null
for file in usr/bin/nimbrel usr/share/applications/nimbrel.desktop \
            usr/share/icons/hicolor/32x32/apps/nimbrel.png; do
  [ -f "$scratch/$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -qx 'Exec=nimbrel' "$scratch/usr/share/applications/nimbrel.desktop"
grep -qx 'Categories=Education;Science;Engineering;' "$scratch/usr/share/applications/nimbrel.desktop"

(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6widgets6 qt6-qpa-plugins fonts-arphic-uming fonts-arphic-ukai fonts-dejavu-core; do
  echo "$depends" | grep -q "$dependency" || { echo "the package does not depend on $dependency"; exit 1; }
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/nimbrel ./usr/share/applications/nimbrel.desktop \
            ./usr/share/icons/hicolor/32x32/apps/nimbrel.png; do
  echo "$contents" | grep -q " $file\$" || { echo "not in the package: $file"; exit 1; }
done
echo "installed and packed: $(basename "$deb")"

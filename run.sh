#!/usr/bin/env bash
# Installs what is missing, builds the two programs, lays out a program folder (build/app/)
# with the demo material (sets and menu backgrounds), the skins and the help document, and
# starts the training program there. What a user made in that folder (Users.dat, Config.ini,
# sets, pictures) is kept: only our own programs are replaced.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
vl_install_packages

app="${VIDOLIK_APP:-build/app}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target Vidolik editor make_demo

mkdir -p "$app/Skins"
install -m 755 build/trainer/Vidolik "$app/Vidolik"
# The help's web view, loaded by the program from its own folder when the help is shown.
install -m 644 build/trainer/libVidolikHelp.so "$app/libVidolikHelp.so"
install -m 755 "build/editor/Редактор" "$app/Редактор"
# The file every user's program locks besides the folder, so that the lock holds across the
# machines of a network share: open for writing to every user, its content unused.
[ -f "$app/Vidolik.lock" ] || install -m 666 /dev/null "$app/Vidolik.lock"
for skin in skins/*/; do
  name=$(basename "$skin")
  [ -e "$app/Skins/$name" ] || cp -r "$skin" "$app/Skins/$name"
done
QT_QPA_PLATFORM=offscreen build/tools/make_demo "$app" tools/demo/help.html

# Qt WebEngine (the help page) refuses to start as root without this.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
cd "$app"
exec ./Vidolik "$@"

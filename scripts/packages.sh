# The Debian 12 packages the project needs to build, test and run: the one list, sourced by
# test.sh and run.sh.
VL_PACKAGES=(
  cmake ninja-build g++ pkg-config clang-format
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-charts-dev qt6-webengine-dev libqt6opengl6-dev
  qt6-translations-l10n
  libjpeg-dev libx11-dev libxext-dev
  xvfb xauth x11-xkb-utils fonts-dejavu-core fonts-noto-color-emoji
)

# Installs whatever of VL_PACKAGES is missing (as root, with apt-get).
vl_install_packages() {
  local missing=()
  for p in "${VL_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

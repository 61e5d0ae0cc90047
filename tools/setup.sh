#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with.
# Idempotent: apt runs only when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g
  # windows, input and GL surfaces; Xlib itself for the loss of the display
  libsdl2-dev libx11-dev
  # OpenGL 4.5 core (Mesa llvmpipe) through glvnd, and stb_image for textures
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0 libopengl-dev libegl-dev libstb-dev
  # message boxes and file dialogs (zenity, with a Japanese font for their
  # texts); the whole-program checks under Xvfb driven by xdotool, with xwd
  # screenshots
  zenity fonts-ipafont-gothic xvfb xauth xdotool x11-apps
  # whole-program scenarios: xprop reads UTF-8 titles; x11_tool closes
  # windows and takes and probes screenshots over libX11
  x11-utils libx11-dev
  # the scenarios that run under a real window manager: openbox frames and
  # stacks the windows, wmctrl asks it to close one
  openbox wmctrl
  # the placement checks under window managers of other kinds: icewm,
  # metacity and fluxbox (maximized by their own keys), and twm without EWMH;
  # jwm, which answers a maximize that changes no size with a synthetic notice
  icewm metacity fluxbox twm jwm
  # two monitors side by side: Xorg with its dummy driver, outputs set up by
  # xrandr; a Wayland session's compositor beside the X server: Weston
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils weston
  # HLSL at run time: glslang (its CMake files name glslangValidator, so the
  # tools package too) and SPIRV-Cross's C API.
  glslang-dev glslang-tools libspirv-cross-c-shared-dev
  # GDI text: FreeType glyphs, fontconfig lookup, the Japanese fonts the
  # Windows face names are mapped to
  libfreetype-dev libfontconfig-dev fontconfig fonts-ipafont
  # the build's image generator writes the koma's kanji in IPA Mincho
  fonts-ipafont-mincho
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

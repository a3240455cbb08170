#!/usr/bin/env bash
# Installs Debian 12 packages: `deps.sh build` for building and running, `deps.sh test` for the suite too.
set -euo pipefail

build_packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  nlohmann-json3-dev libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libpulse-dev libudev-dev libsystemd-dev libxcb1-dev libglib2.0-dev
  libxcb-damage0-dev libxcb-xtest0-dev libpipewire-0.3-dev
  espeak-ng sox libsox-fmt-mp3 lame ffmpeg
  # The package that scripts/run.sh builds and installs; the manual page it ships; a colour
  # emoji font and Qt's Wayland platform, which the package recommends.
  dpkg-dev file man-db fonts-noto-color-emoji qt6-wayland
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus-daemon dbus pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber pipewire-bin
  umockdev libumockdev-dev python3-dbusmock python3-gi gir1.2-umockdev-1.0 iproute2
  xvfb xauth x11-utils at-spi2-core imagemagick dpkg-dev fakeroot file desktop-file-utils lintian man-db
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  # scripts/lint.sh: the format and static checks over the tree.
  clang-format-14 clang-tidy-14
  nodejs tmux
  # The desktops whose Do Not Disturb and focus the tests read: GNOME's settings through
  # dconf, Xfce's through xfconfd, and a window manager that keeps the active window on X11.
  dconf-service dconf-gsettings-backend gsettings-desktop-schemas libglib2.0-bin xfconf openbox tzdata
  # A Wayland desktop for the tests: a headless compositor, a panel with a tray, screenshots;
  # the text font that the emoji test narrows the fonts to.
  sway waybar grim python3 fonts-dejavu-core
  # The other machine of the remote-host tests: Debian's sshd, which the tests start themselves
  # in namespaces of their own, and the user's side of ssh.
  openssh-server openssh-client
)
# The settings window as users see it under their desktops' themes: GTK's platform theme (and
# its file dialog) with Adwaita and Adwaita-dark, qt6ct and its colour schemes, the Adwaita style.
theme_test_packages=(qt6-gtk-platformtheme gnome-themes-extra qt6ct adwaita-qt6)

# The built-in voices: flite and Festival with its diphone voices make them, and the suite
# hears them with pocketsphinx and its US English model.
build_packages+=(flite festival festvox-kallpc16k festvox-kdlpc16k)
# The decoding helper speaks the project's name with libflite, which it opens at run time.
build_packages+=(flite1-dev libflite1)
test_packages+=(libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us)

packages=("${build_packages[@]}")
if [[ "${1:-build}" == test ]]; then packages+=("${test_packages[@]}" "${theme_test_packages[@]}"); fi
# npm fetches the real agents (and the Node they run on). A Node from elsewhere may bring its
# own npm, which Debian's package would conflict with.
if [[ "${1:-build}" == test ]] && ! command -v npm >/dev/null; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then exit 0; fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
# The tests start sshd themselves: installing the package must not leave one listening on the
# machine, so its service is neither started now nor at the next boot.
sshd_new=0
if [[ " ${missing[*]} " == *" openssh-server "* && ! -e /usr/sbin/policy-rc.d ]]; then
  sshd_new=1
  trap '"${sudo[@]}" rm -f /usr/sbin/policy-rc.d' EXIT
  printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee /usr/sbin/policy-rc.d >/dev/null
  "${sudo[@]}" chmod 755 /usr/sbin/policy-rc.d
fi
# sudo drops the environment; env passes it on.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
if ((sshd_new)); then
  if command -v systemctl >/dev/null; then
    "${sudo[@]}" systemctl disable --quiet ssh.service ssh.socket 2>/dev/null || true
  fi
fi

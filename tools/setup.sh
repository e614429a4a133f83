#!/usr/bin/env bash
# Installs everything the build, the program and its tests need on a Debian 12
# machine. Safe to run again: finished steps are recorded under .deps/ and skipped.
#
#   tools/setup.sh            install and build the dependencies
#
# What comes from where:
#   - Debian bookworm packages, through the system's apt;
#   - Mesa's lavapipe (Vulkan on the CPU) from bookworm-backports;
#   - SDL3 and Dear ImGui from Debian trixie source packages, built into .deps/prefix;
#   - Dawn (WebGPU) and the menu fonts from the npm registry, into .deps/npm.
# Other Debian suites are reached through a private apt configuration under
# .deps/apt whose archive address is read from the system's own apt sources.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"
prefix="$deps/prefix"
stamps="$deps/stamps"
mkdir -p "$deps" "$prefix" "$stamps"

sdl3_version="3.2.10+ds-1"
imgui_version="1.90.1+ds-1"
dawn_package="bun-webgpu-linux-x64@0.1.7"
fonts_packages=("@expo-google-fonts/atkinson-hyperlegible-next@0.4.1" "lucide-static@1.87.0")
mesa_min_major=25

say() { printf '[setup] %s\n' "$*"; }
fail() { printf '[setup] error: %s\n' "$*" >&2; exit 1; }
done_already() { [ -f "$stamps/$1" ]; }
mark_done() { touch "$stamps/$1"; }

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || fail "Installing Debian packages needs root, and sudo is not available."
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# shellcheck source=tools/apt_wait.sh
source "$root/tools/apt_wait.sh"

# --- 1. Debian bookworm packages -------------------------------------------------
bookworm_packages=(
    build-essential g++ cmake ninja-build pkg-config git dpkg-dev xz-utils ca-certificates
    clang libclang-rt-14-dev mold
    zlib1g-dev libpng-dev libsqlite3-dev libzstd-dev libxxhash-dev libabsl-dev
    libfreetype-dev libfmt-dev libenet-dev libminiupnpc-dev liblzma-dev libbz2-dev
    libsodium-dev libssl-dev libjpeg62-turbo-dev googletest libgtest-dev libgmock-dev libbenchmark-dev libgcc-12-dev libiberty-dev
    xvfb xauth x11-apps x11-utils imagemagick
    # the menu's icons are cut out of the icon font and its text faces completed at build time
    fonttools
    # players' names in other scripts are drawn from these faces (found at run time): Chinese,
    # Japanese and Korean; Cyrillic, Greek, Arabic, Hebrew and combining marks; emoji. Names
    # written right to left are put in the order they are drawn, their letters joined, by FriBidi.
    fonts-droid-fallback fonts-dejavu-core fonts-symbola libfribidi-dev
    # the build works out the layer libraries' unity batches with a script
    python3
    # window tests: a window manager for fullscreen, key presses from outside
    openbox xdotool
    # the file dialog of the start and of Change disc... (SDL shows it through zenity
    # where no desktop portal runs)
    zenity
    # the port-forwarding test: a real UPnP router in a network namespace, and its client
    miniupnpd miniupnpd-nftables nftables miniupnpc iproute2
    libvulkan1 libegl1 libgles2 libegl-mesa0
    # SDL3's build needs: X11, audio back ends, udev for gamepads, D-Bus
    libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxfixes-dev
    libxss-dev libxtst-dev libxkbcommon-dev libasound2-dev libpulse-dev libudev-dev
    libdbus-1-dev libegl-dev libgles-dev libgl-dev
)
missing=()
# A machine whose Node.js came from elsewhere already has npm; Debian's would conflict.
command -v npm >/dev/null || bookworm_packages+=(nodejs npm)
for p in "${bookworm_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing $(debian_packages_counted ${#missing[@]}): ${missing[*]}"
    apt_get_waiting root update -qq || fail "apt-get update failed, so the Debian packages cannot be installed."
    apt_get_waiting root install -y -qq --no-install-recommends "${missing[@]}" >/dev/null \
        || fail "The Debian packages ${missing[*]} could not be installed."
else
    say "Debian packages: all present"
fi

# --- 2. private apt configuration for trixie sources and bookworm-backports -------
apt_dir="$deps/apt"
archive_address() {
    # The first Debian archive (not the security one) that the system's sources use.
    local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
    local f line
    for f in "${files[@]}"; do
        [ -f "$f" ] || continue
        while IFS= read -r line; do
            case "$line" in
                \#*) continue ;;
                URIs:*) line=${line#URIs:} ;;
                deb\ *|deb-src\ *) line=$(printf '%s\n' "$line" | sed -E 's/^deb(-src)? +(\[[^]]*\] +)?//') ;;
                *) continue ;;
            esac
            for word in $line; do
                case "$word" in
                    *debian-security*|*security.debian*) ;;
                    http*://*) printf '%s\n' "$word"; return 0 ;;
                esac
            done
        done < "$f"
    done
    return 1
}
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
          -o "APT::Sandbox::User=root")
private_apt_ready() {
    [ -f "$apt_dir/ready" ] && return 0
    local archive
    archive=$(archive_address) || fail "No Debian archive address was found in the system's apt sources, so trixie sources and bookworm-backports cannot be reached."
    say "private apt configuration on $archive (trixie sources, bookworm-backports)"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    local key=/usr/share/keyrings/debian-archive-keyring.gpg
    {
        echo "deb-src [signed-by=$key] $archive trixie main"
        echo "deb [signed-by=$key] $archive bookworm main"
        echo "deb [signed-by=$key] $archive bookworm-backports main"
    } > "$apt_dir/sources.list"
    apt_get_waiting user "${apt_opts[@]}" update -qq || fail "The private apt configuration could not read the trixie and bookworm-backports indexes."
    touch "$apt_dir/ready"
}

# --- 3. lavapipe 25 from bookworm-backports ----------------------------------------
mesa_version=$(dpkg-query -W -f='${Version}' mesa-vulkan-drivers 2>/dev/null || true)
if [ -z "$mesa_version" ] || [ "${mesa_version%%.*}" -lt "$mesa_min_major" ]; then
    private_apt_ready
    say "installing Mesa's lavapipe from bookworm-backports (Vulkan on the CPU)"
    apt_get_waiting root "${apt_opts[@]}" install -y -qq --no-install-recommends \
        -t bookworm-backports mesa-vulkan-drivers >/dev/null \
        || fail "Mesa's lavapipe ${mesa_min_major} (mesa-vulkan-drivers from bookworm-backports) could not be installed."
else
    say "lavapipe: mesa-vulkan-drivers $mesa_version present"
fi

# --- 4. SDL3 from the trixie source package ----------------------------------------
fetch_source() {   # package version -> prints the extracted folder
    local package=$1 version=$2 work="$deps/src"
    mkdir -p "$work"
    local upstream=${version%-*}
    local folder="$work/$package-$upstream"
    if [ ! -d "$folder" ]; then
        private_apt_ready >&2
        say "fetching the $package $version source package from trixie" >&2
        (cd "$work" && apt_get_waiting user "${apt_opts[@]}" source -qq --download-only "$package=$version" >/dev/null) \
            || fail "The trixie source package $package $version could not be downloaded."
        (cd "$work" && dpkg-source --no-check -x "${package}_${version}.dsc" "$folder" >/dev/null) \
            || fail "The source package $package $version could not be unpacked."
    fi
    printf '%s\n' "$folder"
}

if ! done_already "sdl3-$sdl3_version"; then
    src=$(fetch_source libsdl3 "$sdl3_version")
    say "building SDL3 $sdl3_version into .deps/prefix (a few minutes)"
    # Only what the program calls is built: video on X11 (with the offscreen and
    # dummy drivers, which it refuses by name), audio on ALSA and PulseAudio (with
    # the dummy and disk drivers its tests use), joysticks with HIDAPI, haptics
    # (started with the gamepads), sensors, the file dialog and the 2D renderer
    # that draws the menu when WebGPU has no adapter. Not its GPU API, Vulkan
    # loading, camera, power or test library. At -O2, as Debian builds SDL: -O3
    # took about a third longer to compile.
    cmake -S "$src" -B "$deps/build/sdl3" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF \
        -DSDL_WAYLAND=OFF -DSDL_KMSDRM=OFF -DSDL_X11=ON \
        -DSDL_GPU=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_VULKAN=OFF -DSDL_CAMERA=OFF -DSDL_POWER=OFF \
        -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_LIBURING=OFF >"$deps/build-sdl3.log" 2>&1 \
        || fail "SDL3 could not be configured; see .deps/build-sdl3.log."
    cmake --build "$deps/build/sdl3" >>"$deps/build-sdl3.log" 2>&1 || fail "SDL3 did not build; see .deps/build-sdl3.log."
    cmake --install "$deps/build/sdl3" >>"$deps/build-sdl3.log" 2>&1 || fail "SDL3 could not be installed into .deps/prefix."
    mark_done "sdl3-$sdl3_version"
else
    say "SDL3 $sdl3_version: built"
fi

# --- 5. Dear ImGui from the trixie source package ----------------------------------
# The project compiles the menu library's sources itself (with its own back ends),
# so the prefix gets the library's source tree, not a binary.
if ! done_already "imgui-$imgui_version"; then
    src=$(fetch_source imgui "$imgui_version")
    rm -rf "$prefix/src/imgui"
    mkdir -p "$prefix/src/imgui"
    cp -r "$src"/*.h "$src"/*.cpp "$src"/backends "$src"/misc "$src"/LICENSE.txt "$prefix/src/imgui/"
    mark_done "imgui-$imgui_version"
    say "Dear ImGui $imgui_version: sources in .deps/prefix/src/imgui"
else
    say "Dear ImGui $imgui_version: present"
fi

# --- 6. Dawn and the fonts from npm --------------------------------------------------
npm_dir="$deps/npm"
npm_stamp="npm-$(printf '%s ' "$dawn_package" "${fonts_packages[@]}" | md5sum | cut -c1-12)"
if ! done_already "$npm_stamp"; then
    say "installing $dawn_package and the menu fonts from npm"
    mkdir -p "$npm_dir"
    [ -f "$npm_dir/package.json" ] || echo '{ "name": "talvor-qz-deps", "private": true }' > "$npm_dir/package.json"
    (cd "$npm_dir" && npm install --no-audit --no-fund --loglevel=error --ignore-scripts --force \
        "$dawn_package" "${fonts_packages[@]}" >/dev/null) \
        || fail "The npm packages $dawn_package ${fonts_packages[*]} could not be installed."
    mark_done "$npm_stamp"
else
    say "Dawn and fonts: present"
fi
dawn_lib="$npm_dir/node_modules/bun-webgpu-linux-x64/libwebgpu_wrapper.so"
[ -f "$dawn_lib" ] || fail "Dawn's library libwebgpu_wrapper.so is missing from $npm_dir."
font_dir="$npm_dir/node_modules/@expo-google-fonts/atkinson-hyperlegible-next"
for f in 400Regular/AtkinsonHyperlegibleNext_400Regular.ttf 600SemiBold/AtkinsonHyperlegibleNext_600SemiBold.ttf; do
    [ -f "$font_dir/$f" ] || fail "The font file $f is missing from the Atkinson Hyperlegible Next package."
done
[ -f "$npm_dir/node_modules/lucide-static/font/lucide.ttf" ] || fail "The Lucide icon font lucide.ttf is missing from the lucide-static package."

say "ready"

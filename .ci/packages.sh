# SPDX-License-Identifier: MIT
# Package helpers for the CI scripts (sourced, not run).

# missing_packages PACKAGE...: prints those not installed, one a line.
missing_packages() {
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            echo "$package"
        fi
    done
}

# install_missing PACKAGE...: apt-get installs those not installed (as root).
install_missing() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    if ((${#missing[@]} == 0)); then
        return
    fi
    if ((EUID != 0)); then
        echo "missing packages: ${missing[*]}; install them as root (su -c 'apt-get install ...')"
        return 1
    fi
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The sanitizers' runtimes and libFuzzer come in a package named with
# clang's version: a tiny fuzz target and a tiny ThreadSanitizer program
# show whether they work, wherever the compiler keeps them.
sanitizer_runtime_works() {
    local scratch status=0
    scratch=$(mktemp -d)
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$scratch/fuzz.cpp"
    echo 'int main() { return 0; }' >"$scratch/main.cpp"
    clang++ -fsanitize=fuzzer,address,undefined -o "$scratch/fuzz" "$scratch/fuzz.cpp" 2>/dev/null &&
        clang++ -fsanitize=thread -o "$scratch/tsan" "$scratch/main.cpp" 2>/dev/null || status=1
    rm -rf "$scratch"
    return "$status"
}

install_sanitizer_runtime() {
    if sanitizer_runtime_works; then
        return
    fi
    install_missing "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
    sanitizer_runtime_works
}

# SPDX-License-Identifier: MIT
# Source helpers for the CI scripts (sourced, not run).

# fresh_sources DIR: the tracked and new files of this checkout, without
# any build folder.
fresh_sources() {
    mkdir -p "$1"
    git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$1"
}

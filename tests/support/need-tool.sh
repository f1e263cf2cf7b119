# SPDX-License-Identifier: MIT
# Sourced by the tests' scripts. needTool TOOL PACKAGE: without TOOL on the PATH the test
# ends as skipped, with status 77, which CTest reads as SKIP_RETURN_CODE, naming the Debian
# package to install. ./setup.sh test installs them all, so there nothing is skipped.
needTool() {
    command -v "$1" >/dev/null 2>&1 && return
    echo "SKIP: $1 is missing; install the Debian package $2"
    exit 77
}

#!/usr/bin/env bash
# Configures and builds one build folder: VANTREL_BUILD_DIR=... tools/build.sh [cmake options]
source "$(dirname "$0")/setup.sh"
vantrel_build "$@"

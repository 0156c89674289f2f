# Sourced by the check scripts: what a script needs before it starts. Each check ends the
# script with status 2 and says what is missing and how to get it.

# need_folder WHAT PATH: a folder of the shared test data ("corpus folder").
need_folder() {
  [ -d "$2" ] || { echo "$1 missing: $2 (set VZ_SHARED_DIR to the shared folder)" >&2; exit 2; }
}

# need_built PROGRAM...: programs of this project's build.
need_built() {
  for program in "$@"; do
    [ -x "$program" ] || { echo "build the project first ($program missing)" >&2; exit 2; }
  done
}

# need_tools COMMAND...: commands scripts/setup.sh installs.
need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 2; }
  done
}

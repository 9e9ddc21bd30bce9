#!/usr/bin/env bash
# The check of the README's and the docs' links and paths passes on the
# project's own pages, fails, naming page and line, on small trees whose
# pages point at a missing file, a missing heading or a script that is not
# there, and passes a tree whose links and paths all resolve.
set -euo pipefail
checker=$1
source_root=$2
source "$(dirname "$0")/checker_cases.sh"

python3 "$checker" "$source_root"

page() {  # page <tree> <file> <text>
  mkdir -p "$work/$1/$(dirname "$2")"
  printf '%s\n' "$3" >"$work/$1/$2"
}

page lost-file README.md $'# Front\n\nSee [the engines](docs/engines.md).'
expect_fault lost-file "README.md:3: the link docs/engines.md names no file"

page lost-heading README.md $'# Front\n\n[codes](docs/deploy.md#exit-codes)'
page lost-heading docs/deploy.md $'# Deploying\n\n## Exit code list'
expect_fault lost-heading "README.md:3: the link docs/deploy.md#exit-codes names no heading of docs/deploy.md"

page lost-script docs/development.md $'# Development\n\n```sh\nscripts/fuzz.sh 60\n```'
expect_fault lost-script "docs/development.md:4: scripts/fuzz.sh is not in the tree"

page lost-picture docs/installer.md $'# Pages\n\n![The quick page](images/install-1-quick.png)'
expect_fault lost-picture "docs/installer.md:3: the link images/install-1-quick.png names no file"

page sound README.md $'# Corvane\n\n[Exit codes](docs/deploy.md#exit-codes), [the record](docs/engines.md#a-run-ended-at-any-moment),\n[here](#the-two-commands), <https://example.com/x.md>, [web](https://example.com/y.md)\n\n## The two commands\n\n`scripts/test.sh`, `setup/app/run_log_switch`, `tests/fuzz/*_fuzz.cpp`, `build/bin/Corvane.exe`, `tests/fuzz/seeds/<target>/`.'
page sound docs/deploy.md $'# Deploying\n\n## Exit codes\n\n```sh\n# ## not a heading\n```'
page sound docs/engines.md $'# Engines\n\n## A run ended at any moment'
page sound scripts/test.sh 'true'
page sound setup/app/run_log_switch.cpp '// a module'
page sound tests/fuzz/json_fuzz.cpp '// a target'
page sound tests/fuzz/seeds/json/one ''
python3 "$checker" "$work/sound" || { echo "FAIL: a tree whose links all resolve was reported"; exit 1; }
echo "ok: sound"

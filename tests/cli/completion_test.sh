#!/usr/bin/env bash
# varnel-cli's bash completion, run as bash runs it: the option names are those of --help, and
# the options with a fixed set of values offer exactly those values.
# Usage: completion_test.sh COMPLETION_FILE VARNEL_CLI
set -euo pipefail
completion=$1
program=$2
failures=0

# shellcheck source=/dev/null
source "$completion"

# Completes the words as if the cursor stood at the end of the last one.
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _varnel_cli varnel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local what=$1 expected=$2 got=$3
    if [[ $got != "$expected" ]]; then
        echo "FAIL: $what: expected '$expected', got '$got'"
        failures=$((failures + 1))
    fi
}

[[ $(complete -p varnel-cli) == *"-F _varnel_cli"* ]] || {
    echo "FAIL: no completion registered for varnel-cli"
    exit 1
}

expect "--cache values" "disabled enabled temp" "$(complete_words varnel-cli --cache '')"
expect "--cache e" "enabled" "$(complete_words varnel-cli --size-mb 100 --cache e)"
expect "--random values" "read rw" "$(complete_words varnel-cli --random '')"
expect "a number" "" "$(complete_words varnel-cli --size-mb '')"
expect "--re" "--remove-leftovers" "$(complete_words varnel-cli --re)"
expect "a command" "profile" "$(complete_words varnel-cli p)"
expect "a profile's time" "--seconds" "$(complete_words varnel-cli profile --se)"
expect "a profile sets its own depth" "" "$(complete_words varnel-cli profile --dep)"
expect "a profile's cache" "disabled enabled temp" "$(complete_words varnel-cli profile --cache '')"

# Every option a profile is offered, the program takes as a profile's.
for option in $(complete_words varnel-cli profile --); do
    [[ $option == --help ]] && continue
    value=()
    case $option in
    --seconds) value=(0.1) ;;
    --size-mb | --block-kb | --runs | --depth | --threads) value=(2) ;;
    --random) value=(read) ;;
    --dir) value=(/nonexistent-folder) ;;
    --cache) value=(enabled) ;;
    --json | --csv | --text) value=(/nonexistent-folder/x) ;;
    esac
    # A missing folder ends it before anything is written; a refused option is named.
    said=$("$program" profile "$option" "${value[@]}" --dir /nonexistent-folder 2>&1) || true
    if [[ $said == *"$option"*"does not apply"* ]]; then
        echo "FAIL: the completion offers $option to a profile, which refuses it: $said"
        failures=$((failures + 1))
    fi
done

# After "sustained", every option its --help names, and no other.
from_help=$("$program" sustained --help | grep -oE -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' ' |
    sed 's/ $//')
offered=$(complete_words varnel-cli sustained --)
expect "sustained's options against its --help" "$from_help" "$offered"

# Every option --help names, and no other.
from_help=$("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u | tr '\n' ' ' | sed 's/ $//')
offered=$(complete_words varnel-cli --)
expect "options against --help" "$from_help" "$offered"

((failures == 0)) && echo "completion: ok"
exit $((failures > 0))
